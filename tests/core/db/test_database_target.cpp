// The till codes a PC may take.
#include "core/db/database_target.h"

#include <gtest/gtest.h>

namespace
{

TEST(TillCode, AcceptsOneToThreeCapitalLettersOrDigitsFromALetter)
{
    struct Case
    {
        QString code;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("A"), true},
        {QStringLiteral("Z"), true},
        {QStringLiteral("B2"), true},
        {QStringLiteral("AB9"), true},
        {QString(), false},
        {QStringLiteral("ABCD"), false}, // four
        {QStringLiteral("a"), false}, // small letter
        {QStringLiteral("1A"), false}, // starts with a digit
        {QStringLiteral("A-1"), false},
        {QStringLiteral(" A"), false},
        {QStringLiteral("A "), false},
        {QStringLiteral("أ"), false}, // an Arabic letter
        {QStringLiteral("A١"), false}, // an Arabic-Indic digit
        {QStringLiteral("Ä"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tills::isValidCode(c.code), c.valid) << c.code.toStdString();
}

} // namespace
