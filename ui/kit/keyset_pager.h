#pragma once
// The paging state of a long list read a page at a time by key (the till's
// products, the sales history, the stock list): the rows shown, whether more
// follow, whether a further page is being read, and a generation that drops
// the answers of older queries. The next page is asked for a few rows before
// the end is built; a reload keeps the old rows until its first page arrives.
//
// The screen owns the pager as a member and gives it the screen as `owner`:
// after every await the pager checks the owner before it touches itself.
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

template <typename Row, typename Key>
class KeysetPager
{
public:
    // Reads up to `limit` rows after `after` (from the start when empty), in
    // the list's order. It takes what it needs from the screen when called,
    // before it suspends.
    using Fetch = std::function<QCoro::Task<QList<Row>>(std::optional<Key> after, int limit)>;
    // The key of a row: the next page starts after the last row's key.
    using KeyOf = std::function<Key(const Row&)>;

    // What the screen does with the answers; called only while the owner
    // lives and only for the query in force.
    struct Hooks
    {
        // The first page replaced the rows; `keepPlace` as the reload asked.
        std::function<void(bool keepPlace)> firstPage;
        // Rows were added at the end.
        std::function<void()> appended;
        // The first page could not be read (the rows are kept; the screen
        // shows its problem state).
        std::function<void(const std::exception&)> failed;
        // A further page could not be read: the rows stay and the next row
        // built near the end asks again.
        std::function<void(const std::exception&)> moreFailed;
    };

    KeysetPager(QObject* owner, int pageSize, int prefetchRows, KeyOf keyOf, Fetch fetch, Hooks hooks = {})
        : m_owner(owner)
        , m_pageSize(pageSize)
        , m_prefetchRows(prefetchRows)
        , m_keyOf(std::move(keyOf))
        , m_fetch(std::move(fetch))
        , m_hooks(std::move(hooks))
    { }

    // For a screen whose hooks are set once its widgets exist (a list
    // scaffold's `attach`); before the first answer.
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    const QList<Row>& rows() const { return m_rows; }
    // For changing shown rows in place (figures read again); the count stays.
    QList<Row>& rows() { return m_rows; }
    int pageSize() const { return m_pageSize; }
    // The first load (or a restart that shows loading) has not ended.
    bool isLoading() const { return m_loading; }
    // The last first-page query failed.
    bool hasFailed() const { return m_failed; }
    bool hasMore() const { return m_hasMore; }
    bool isFetchingMore() const { return m_fetchingMore; }

    // Starts a new query: from now on the answers of older ones are dropped,
    // a further page being read included. With `showLoading` the list shows
    // its loading state until the answer (a first load, a retry).
    quint64 restart(bool showLoading)
    {
        m_fetchingMore = false;
        if (showLoading) {
            m_loading = true;
            m_failed = false;
        }
        return ++m_generation;
    }
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

    // Reads the first `limit` rows (a page when 0) for the query `generation`
    // started; the rows shown stay until they arrive.
    QCoro::Task<void> readFirstPage(quint64 generation, int limit, bool keepPlace)
    {
        QPointer<QObject> owner(m_owner);
        const int count = limit > 0 ? limit : m_pageSize;
        try {
            auto reading = m_fetch(std::nullopt, count);
            QList<Row> page = co_await reading;
            if (!owner || generation != m_generation)
                co_return; // a newer query has been sent meanwhile
            m_rows = std::move(page);
            m_hasMore = m_rows.size() >= count;
            m_loading = false;
            m_failed = false;
            if (m_hooks.firstPage)
                m_hooks.firstPage(keepPlace);
        } catch (const std::exception& e) {
            if (owner)
                fail(generation, e);
        }
    }

    // A new query for the first page (a search, a tab, a save elsewhere).
    QCoro::Task<void> reload(int limit = 0, bool keepPlace = false)
    {
        const quint64 generation = restart(false);
        auto reading = readFirstPage(generation, limit, keepPlace);
        co_await reading;
    }

    // Reads the rows shown again, as many as are shown (a page at least, ten
    // at most), after a save or a deletion: the list stays where it was.
    QCoro::Task<void> reloadInPlace()
    {
        const int shown = static_cast<int>(m_rows.size());
        auto reading = reload(qBound(m_pageSize, shown, kReloadPages * m_pageSize), true);
        co_await reading;
    }

    // Marks the query `generation` as failed (also for a read the screen makes
    // around the first page); nothing when a newer query is in force.
    void fail(quint64 generation, const std::exception& e)
    {
        if (generation != m_generation)
            return;
        m_loading = false;
        m_failed = true;
        if (m_hooks.failed)
            m_hooks.failed(e);
    }

    // Reads the page after the last row, unless none follows, one is being
    // read or the first page is not shown.
    QCoro::Task<void> loadMore()
    {
        if (m_loading || m_failed || !m_hasMore || m_fetchingMore || m_rows.isEmpty())
            co_return;
        QPointer<QObject> owner(m_owner);
        const quint64 generation = m_generation;
        m_fetchingMore = true;
        std::optional<Key> after = m_keyOf(m_rows.last());
        try {
            auto reading = m_fetch(after, m_pageSize);
            QList<Row> page = co_await reading;
            if (!owner || generation != m_generation)
                co_return;
            m_fetchingMore = false;
            m_hasMore = page.size() >= m_pageSize;
            if (page.isEmpty())
                co_return;
            m_rows.append(page);
            if (m_hooks.appended)
                m_hooks.appended();
        } catch (const std::exception& e) {
            if (!owner || generation != m_generation)
                co_return;
            m_fetchingMore = false;
            if (m_hooks.moreFailed)
                m_hooks.moreFailed(e);
        }
    }

    // The row at `index` was built: near the end, the next page is asked for,
    // from the event loop rather than from inside the list's own building.
    void rowBuilt(int index)
    {
        if (!m_hasMore || m_fetchingMore || index < m_rows.size() - m_prefetchRows)
            return;
        QMetaObject::invokeMethod(
            m_owner, [this] { loadMore(); }, Qt::QueuedConnection);
    }

private:
    static constexpr int kReloadPages = 10;

    QObject* m_owner;
    int m_pageSize;
    int m_prefetchRows;
    KeyOf m_keyOf;
    Fetch m_fetch;
    Hooks m_hooks;
    QList<Row> m_rows;
    bool m_loading = true;
    bool m_failed = false;
    bool m_hasMore = false;
    bool m_fetchingMore = false;
    quint64 m_generation = 0;
};
