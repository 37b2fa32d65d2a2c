// Which shop the program opens when it starts, from the facts on disk and in
// the preferences.
#include "core/rules/first_start.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using firstStart::Facts;
using firstStart::Opening;

namespace
{

struct Case
{
    const char* name;
    Facts facts;
    Opening expected;
};

const Case kCases[] = {
    {"new shop: the set-up", {.shopFileExists = false, .setUpDone = false, .demoOpen = false}, Opening::SetUp},
    {"demo chosen: the demo file", {.shopFileExists = false, .setUpDone = false, .demoOpen = true}, Opening::Demo},
    {"demo open over a set-up shop", {.shopFileExists = true, .setUpDone = true, .demoOpen = true}, Opening::Demo},
    {"a shop file: opened", {.shopFileExists = true, .setUpDone = false, .demoOpen = false}, Opening::Shop},
    {"a set-up shop: opened", {.shopFileExists = true, .setUpDone = true, .demoOpen = false}, Opening::Shop},
    {"demo left after the set-up: the real file",
     {.shopFileExists = false, .setUpDone = true, .demoOpen = false},
     Opening::Shop},
};

class FirstStart : public ::testing::TestWithParam<Case>
{ };

TEST_P(FirstStart, Decides)
{
    EXPECT_EQ(firstStart::decide(GetParam().facts), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstStart, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What stands at the shop's path on disk decides, whatever it holds: a
// damaged file goes the way of every shop file (the broken-file state), never
// to the set-up, which would make a new shop over it.
TEST(FirstStartOnDisk, AnythingAtTheShopsPathOpensTheShop)
{
    TestEnv env;
    const QString shop = env.path(QStringLiteral("sorvan.db"));
    EXPECT_EQ(firstStart::decide(firstStart::factsFor(shop, false, false)), Opening::SetUp);

    writeFile(shop, QByteArray(4096, 'x')); // damaged: not a database
    EXPECT_EQ(firstStart::decide(firstStart::factsFor(shop, false, false)), Opening::Shop);
    QFile::remove(shop);

    writeFile(shop, QByteArray()); // left empty by a start that stopped
    EXPECT_EQ(firstStart::decide(firstStart::factsFor(shop, false, false)), Opening::Shop);
    QFile::remove(shop);

    // A link whose file is on a medium not mounted now.
    ASSERT_TRUE(QFile::link(env.path(QStringLiteral("gone/sorvan.db")), shop));
    EXPECT_EQ(firstStart::decide(firstStart::factsFor(shop, false, false)), Opening::Shop);
}

TEST(FirstStartOnDisk, DemoLivesBesideTheShopUnderItsOwnName)
{
    TestEnv env;
    const QString shop = QDir(env.documentsDir()).filePath(QStringLiteral("sorvan.db"));
    const QString demo = firstStart::demoPath(shop);
    EXPECT_EQ(QDir::fromNativeSeparators(demo), QDir(env.documentsDir()).filePath(QStringLiteral("sorvan-demo.db")));
    EXPECT_NE(demo, shop);
}

} // namespace
