/*
 * Wraps QtKeychain's read, write and delete jobs as coroutines, keyed by the address's describe()
 * text under serviceName(). Each job has auto-delete off and is owned by a unique_ptr whose
 * deleter calls deleteLater(), so its error and data can still be read after it finishes. A
 * session hash holds passwords the system store refused, and every password in Memory mode. A read
 * checks that hash first, a successful system write drops the account from it, and a delete clears
 * it before asking the system store. Failures go to stderr with only the account and the store's
 * error.
 */
#include "core/settings/credential_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <cstdio>
#include <memory>

namespace
{

// A job is deleted once its answer has been read.
struct JobDeleter
{
    // Deletion is deferred to the event loop instead of happening at once when the pointer leaves
    // scope.
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};
template <typename J>
using JobPtr = std::unique_ptr<J, JobDeleter>;

template <typename J>
JobPtr<J> makeJob(const QString& account)
{
    JobPtr<J> job(new J(CredentialStore::serviceName()));
    // With auto-delete off the job outlives its finished signal, so error() and textData() stay
    // readable until the JobPtr frees it.
    job->setAutoDelete(false);
    // Never the plain-text file QtKeychain would otherwise fall back to.
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

// Some stores answer inside start() (none there at all): the answer is
// caught before the job is awaited.
QCoro::Task<void> run(QKeychain::Job* job)
{
    bool answered = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&answered] { answered = true; });
    job->start();
    // If finished was already emitted inside start(), awaiting it would wait forever, so the wait
    // happens only when no answer has come yet.
    if (!answered)
        co_await qCoro(job, &QKeychain::Job::finished);
}

void logRefusal(const char* what, const QString& account, const QKeychain::Job& job)
{
    std::fprintf(stderr, "sorvan: the credential store did not %s the password of %s (%d: %s)\n", what,
                 account.toUtf8().constData(), int(job.error()), job.errorString().toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

CredentialStore& CredentialStore::instance()
{
    // Created on the first call and never deleted.
    static CredentialStore* const store = new CredentialStore(Backend::System);
    return *store;
}

CredentialStore::CredentialStore(Backend backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
{ }

QCoro::Task<CredentialStore::Found> CredentialStore::readPassword(PgAddress address)
{
    const QString account = address.describe();
    // A session copy wins over the system store. In Memory mode an unknown account gives an empty
    // password.
    if (m_session.contains(account) || m_backend == Backend::Memory)
        co_return Found{m_session.value(account), Keeping::ThisSessionOnly};
    auto job = makeJob<QKeychain::ReadPasswordJob>(account);
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return Found{job->textData(), Keeping::SystemStore};
    case QKeychain::EntryNotFound:
        // A missing entry is an empty password reported as SystemStore, while a refusal below is
        // reported as ThisSessionOnly.
        co_return Found{QString(), Keeping::SystemStore};
    default:
        logRefusal("read", account, *job);
        co_return Found{QString(), Keeping::ThisSessionOnly};
    }
}

QCoro::Task<CredentialStore::Keeping> CredentialStore::writePassword(PgAddress address)
{
    const QString account = address.describe();
    if (m_backend == Backend::System) {
        auto job = makeJob<QKeychain::WritePasswordJob>(account);
        job->setTextData(address.password);
        co_await run(job.get());
        if (job->error() == QKeychain::NoError) {
            // Dropping the session copy lets later reads reach the system store again.
            m_session.remove(account);
            co_return Keeping::SystemStore;
        }
        logRefusal("keep", account, *job);
    }
    // Reached in Memory mode or after the system store refused the write.
    m_session.insert(account, address.password);
    co_return Keeping::ThisSessionOnly;
}

QCoro::Task<void> CredentialStore::deletePassword(PgAddress address)
{
    const QString account = address.describe();
    m_session.remove(account);
    if (m_backend == Backend::Memory)
        co_return;
    auto job = makeJob<QKeychain::DeletePasswordJob>(account);
    co_await run(job.get());
    // A missing entry is already what deleting wants, so it is not logged.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        logRefusal("forget", account, *job);
}
