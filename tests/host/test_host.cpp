/*
 * Checks the host program from outside and its argument conversion. The built program runs as a
 * child process and must end with code one and a reason on standard error when no display is
 * reachable or its fonts cannot be found. Its path comes from SORVAN_PROGRAM, and those tests are
 * skipped when that does not name an existing file. Each run gets a temporary home, config and
 * documents folder, so the user's preferences are never touched. hostArguments must turn argv into
 * UTF-8 text without the program name.
 */
#include "host_arguments.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

// The defaults describe a run that never finished: -1 and CrashExit remain when run gives up
// waiting.
struct Outcome
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString errorOutput;
};

class HostProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_program = qEnvironmentVariable("SORVAN_PROGRAM");
        if (m_program.isEmpty() || !QFile::exists(m_program))
            GTEST_SKIP() << "SORVAN_PROGRAM does not name the built program";
        ASSERT_TRUE(m_home.isValid());
    }

    // Runs the program with its preferences kept away from the user's own.
    Outcome run(const QString& program, const std::function<void(QProcessEnvironment&)>& adjust)
    {
        // Starts from the caller's environment and moves home, config and documents into the
        // temporary folder. adjust runs last, so a test can change these values too.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), m_home.filePath(QStringLiteral("Documents")));
        adjust(env);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, {});
        Outcome outcome;
        // Waits up to 60 seconds. On timeout the child is killed and reaped, and the default
        // Outcome is returned.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return outcome;
        }
        outcome.exitCode = process.exitCode();
        outcome.status = process.exitStatus();
        // Standard error is decoded with the local 8-bit encoding.
        outcome.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
        return outcome;
    }

    QString m_program;
    QTemporaryDir m_home;
};

TEST_F(HostProgramTest, WithoutADisplayItEndsWithCodeOneAndSaysWhy)
{
    const Outcome outcome = run(m_program, [](QProcessEnvironment& env) {
        // Forcing the xcb platform while removing DISPLAY and WAYLAND_DISPLAY leaves no display to
        // connect to.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    });
    EXPECT_EQ(outcome.status, QProcess::NormalExit) << outcome.errorOutput.toStdString();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("cannot start"))) << outcome.errorOutput.toStdString();
}

TEST_F(HostProgramTest, WithoutItsFontsItEndsWithCodeOneAndSaysWhy)
{
    // Two levels deep, so no folder near the copy holds fonts.
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString dir = place.filePath(QStringLiteral("a/bin"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString copy = dir + QStringLiteral("/sorvan");
    ASSERT_TRUE(QFile::copy(m_program, copy));
    // The copy takes the original's permissions so that it can still be executed.
    QFile::setPermissions(copy, QFile::permissions(m_program));

    const Outcome outcome = run(copy, [](QProcessEnvironment& env) {
        // The offscreen platform needs no display, so the only failure left to expect is the
        // missing fonts.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    });
    EXPECT_EQ(outcome.status, QProcess::NormalExit) << outcome.errorOutput.toStdString();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errorOutput.contains(QStringLiteral("fonts"), Qt::CaseInsensitive))
        << outcome.errorOutput.toStdString();
}

TEST(HostArguments, ArriveAsUtf8WithoutTheProgramName)
{
    struct Case
    {
        std::vector<QByteArray> argv;
        QStringList expected;
    };
    const QString arabic = QStringLiteral("فاتورة رقم ٥");
    const std::vector<Case> cases = {
        {{"sorvan"}, {}},
        {{"sorvan", arabic.toUtf8(), "two words", ""}, {arabic, QStringLiteral("two words"), QString()}},
        // Invalid UTF-8 becomes the empty text and keeps its place.
        {{"sorvan", "ok", "bad\xff\xfe", "last"}, {QStringLiteral("ok"), QString(), QStringLiteral("last")}},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const QByteArray& a : c.argv)
            argv.push_back(const_cast<char*>(a.constData()));
        // The first element is the program name and is dropped, so a lone name gives an empty
        // list.
        EXPECT_EQ(hostArguments(static_cast<int>(argv.size()), argv.data()), c.expected);
    }
}

} // namespace
