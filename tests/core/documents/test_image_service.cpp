// Picture import and the file dialogs' titles and filters, with the dialogs
// answered by a fake provider.
#include "core/documents/image_service.h"
#include "support/db_fixture.h"
#include "support/fake_file_dialogs.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <deque>

namespace
{

class ImageServiceTest : public ::testing::Test
{
protected:
    // A fresh fake for each test keeps queued answers and recorded dialogs from passing between
    // tests.
    void SetUp() override
    {
        // The documents folder follows HOME; point it at the private folder.
        qputenv("HOME", env.path(QString()).toUtf8());
        dialogs = std::make_shared<FakeDialogs>();
        ImageService::instance().setDialogProvider(dialogs);
    }
    // Clears the provider so that the shared service does not keep this test's fake.
    void TearDown() override { ImageService::instance().setDialogProvider(nullptr); }

    // Ignores a failed open. It is also used to put a plain file where a folder is expected.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = env.path(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    TestEnv env;
    std::shared_ptr<FakeDialogs> dialogs;
};

// Gives an empty array when the file cannot be read, which makes the comparison fail.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

// The suffix keeps its case, a name without an extension gets no dot, and the digits must be no
// earlier than the millisecond taken before the call.
TEST_F(ImageServiceTest, ImportCopiesIntoImagesFolderUnderTimestampName)
{
    struct Case
    {
        QString source;
        QString suffix;
    };
    const Case cases[] = {
        {QStringLiteral("shirt.jpg"), QStringLiteral(".jpg")},
        {QStringLiteral("logo.PNG"), QStringLiteral(".PNG")},
        {QStringLiteral("noextension"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const QString source = writeFile(c.source, "picture bytes " + c.source.toUtf8());
        // Queues the path that the fake dialog hands back for this import.
        dialogs->answers.push_back(source);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const auto stored = QCoro::waitFor(ImageService::instance().pickAndCopyImage());
        ASSERT_TRUE(stored.has_value());
        const QFileInfo info(*stored);
        EXPECT_EQ(info.absolutePath(), QDir(env.path(QStringLiteral("Documents/sorvan_images"))).absolutePath());
        const QRegularExpression name(QStringLiteral("^product_(\\d+)") + QRegularExpression::escape(c.suffix)
                                      + QStringLiteral("$"));
        const auto match = name.match(info.fileName());
        ASSERT_TRUE(match.hasMatch()) << info.fileName().toStdString();
        EXPECT_GE(match.captured(1).toLongLong(), before);
        EXPECT_EQ(readAll(*stored), readAll(source));
        EXPECT_TRUE(QFileInfo::exists(source)); // the picked file stays where it was
    }
}

TEST_F(ImageServiceTest, ImportWithCancelledDialogGivesNothing)
{
    // With no answer queued, the dialog is cancelled, and the images folder is never created, so a
    // folder appears only when there is a copy to make.
    EXPECT_FALSE(QCoro::waitFor(ImageService::instance().pickAndCopyImage()).has_value());
    EXPECT_FALSE(QDir(env.path(QStringLiteral("Documents/sorvan_images"))).exists());
}

TEST_F(ImageServiceTest, ImportFallsBackToPickedPathWhenCopyFails)
{
    // An images "folder" that is a file and cannot be created.
    const QString source = writeFile(QStringLiteral("ok.png"), "x");
    writeFile(QStringLiteral("Documents/sorvan_images"), "not a folder");
    dialogs->answers.push_back(source);
    // When the copy fails, the picked path itself comes back instead of an empty result.
    EXPECT_EQ(QCoro::waitFor(ImageService::instance().pickAndCopyImage()), std::optional<QString>(source));
    // Removing the blocking file makes the second failure come from the missing source rather than
    // from the folder.
    QFile::remove(env.path(QStringLiteral("Documents/sorvan_images")));

    // A file that vanished before the copy.
    const QString gone = env.path(QStringLiteral("gone.png"));
    dialogs->answers.push_back(gone);
    EXPECT_EQ(QCoro::waitFor(ImageService::instance().pickAndCopyImage()), std::optional<QString>(gone));
}

TEST_F(ImageServiceTest, ImportsInTheSameMillisecondDoNotOverwriteEachOther)
{
    const QString first = writeFile(QStringLiteral("a.png"), "first");
    const QString second = writeFile(QStringLiteral("b.png"), "second");
    // Two copies with the same timestamp must still get different names and keep their own bytes.
    const QString copyA = ImageService::copyIntoImages(first, 1700000000000);
    const QString copyB = ImageService::copyIntoImages(second, 1700000000000);
    EXPECT_NE(copyA, copyB);
    EXPECT_EQ(readAll(copyA), QByteArray("first"));
    EXPECT_EQ(readAll(copyB), QByteArray("second"));
}

TEST_F(ImageServiceTest, ThePictureDialogAsksForPictures)
{
    // An empty answer counts as a cancelled dialog.
    dialogs->answers = {QString()};
    EXPECT_EQ(QCoro::waitFor(ImageService::instance().pickAndCopyImage()), std::nullopt);
    ASSERT_EQ(dialogs->opened.size(), 1u);
    EXPECT_EQ(dialogs->opened[0].title, QString());
    // The filter name lists every pattern inside the brackets, separated by commas without spaces.
    EXPECT_EQ(dialogs->opened[0].filterName, QStringLiteral("Images (*.bmp,*.gif,*.jpeg,*.jpg,*.png)"));
    EXPECT_EQ(dialogs->opened[0].patterns, QStringList({"*.bmp", "*.gif", "*.jpeg", "*.jpg", "*.png"}));
}

TEST(FileDialogRequest, FiltersNameEveryExtension)
{
    const struct
    {
        QStringList extensions;
        QString kind;
        QString filterName;
        QStringList patterns;
    } cases[] = {
        {{"db"}, QStringLiteral("Files"), QStringLiteral("Files (*.db)"), {"*.db"}},
        {{"db", "sqlite"}, QStringLiteral("Files"), QStringLiteral("Files (*.db,*.sqlite)"), {"*.db", "*.sqlite"}},
        {{"png"}, QStringLiteral("Images"), QStringLiteral("Images (*.png)"), {"*.png"}},
    };
    for (const auto& c : cases) {
        // Only the filter is filled in; title and suggested name stay empty.
        const FileDialogRequest request = fileDialogFor(c.extensions, c.kind);
        EXPECT_EQ(request.filterName, c.filterName);
        EXPECT_EQ(request.patterns, c.patterns);
        EXPECT_TRUE(request.title.isEmpty());
        EXPECT_TRUE(request.suggestedName.isEmpty());
    }
}

TEST_F(ImageServiceTest, WithoutDialogsTheCallerGetsAnError)
{
    ImageService::instance().setDialogProvider(nullptr);
    // With no provider, the import fails with an exception, which awaitResult passes on to the
    // caller.
    EXPECT_THROW(awaitResult(ImageService::instance().pickAndCopyImage()), std::exception);
}
