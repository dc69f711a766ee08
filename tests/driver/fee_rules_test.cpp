// The fee inputs' rules and the cut-over time, as the run, the preview and the
// command line all take them.
#include "app/fee_rules.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

TEST(FeeNameRules, TheNameNeedsTextAFieldsLengthAndTheDatabasesCodePage)
{
    struct Case {
        const char *name;
        bool valid;
    };
    const Case cases[] = {
        {"Poplatek z pobytu", true},
        {"Příspěvek obci", true},         // Czech letters are in the code page
        {"12345678901234567890", true},   // exactly the field's length
        {"123456789012345678901", false}, // one more would be cut by the column
        {"ěščřžýáíéúůťďň ĚŠČŘŽŮ", false}, // 21 characters, counted as such, not as bytes
        {"ěščřžýáíéúůťďň ĚŠČŘŽ", true},
        {"", false},
        {" \t ", false},       // blanks and control characters are no name
        {"Poplatek ж", false}, // Cyrillic is outside the code page
        {"Poplatek 日", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsFeeNameValidLocally(QString::fromUtf8(c.name)), c.valid) << c.name;
}

TEST(FeeServiceRules, OnlyAWholeNumberIsCountedAndOnlyOneServiceCountsAsFound)
{
    EXPECT_EQ(FeeServiceCountQuery(QStringLiteral("801")),
              QStringLiteral("select count(*) Pocet from CisSluz where CisloSluzby = 801"));
    EXPECT_TRUE(IsFeeServiceNumberText(QStringLiteral(" 801 ")));
    EXPECT_FALSE(IsFeeServiceNumberText(QStringLiteral("801 or 1=1")));
    EXPECT_FALSE(IsFeeServiceNumberText(QStringLiteral("-801")));

    EXPECT_TRUE(FeeServiceCountFound(QStringLiteral("1")));
    // Two rows with one number make the service ambiguous, not found.
    for (const char *count : {"0", "2", "", "1.0"})
        EXPECT_FALSE(FeeServiceCountFound(QString::fromLatin1(count))) << count;
}

TEST(FeeRepricing, TheLiveServiceIsRepricedStrictlyAfterTheMomentOnTheLocalClock)
{
    EXPECT_EQ(RepricingMomentText(), QStringLiteral("31.12.2021 14:24"));

    const QDateTime cutOver = CutOverDate();
    EXPECT_EQ(cutOver.date(), QDate(2022, 1, 1));
    EXPECT_EQ(cutOver.time(), QTime(0, 0));

    struct Case {
        QDateTime now;
        bool reprices;
        const char *why;
    };
    const Case cases[] = {
        {QDateTime(QDate(2021, 12, 31), QTime(14, 24)), false, "the moment itself"},
        {QDateTime(QDate(2021, 12, 31), QTime(14, 24, 1)), true, "one second after"},
        {QDateTime(QDate(2021, 12, 31), QTime(14, 23, 59)), false, "one second before"},
        {QDateTime(QDate(2021, 6, 1), QTime(12, 0)), false, "months before"},
        {QDateTime(QDate(2023, 3, 1), QTime(8, 0)), true, "long after"},
        // Calendar numbers decide, not the instant: a clock in another zone
        // reads its own local time.
        {QDateTime(QDate(2021, 12, 31), QTime(14, 24, 1), QTimeZone(-10 * 3600)), true,
         "a zone far west, its local time after"},
        {QDateTime(QDate(2021, 12, 31), QTime(14, 0), QTimeZone(14 * 3600)), false,
         "a zone far east, its local time before"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RepricesLiveService(cutOver, c.now), c.reprices) << c.why;
}

} // namespace
