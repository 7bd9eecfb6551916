/*
 * Checks the short texts shown with a post. scoreText shortens a score to K or M with one decimal,
 * and relativeAgeText picks one unit for an age in seconds. PostTexts adds a clock function to
 * measure ages against, a locale for grouped numbers and long dates, and icon runs set before the
 * words. Each table test sends its rows through the function and names the input on any mismatch.
 */
#include "Tavrin/presentation/PostTexts.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace Tavrin;

namespace {

// Worked rows: 1234 / 1000 is 1.234, which reads "1.2K". 999949 stays "999.9K", but 999950 would
// round to "1000.0K", so it reads "1.0M": the switch to millions is made after rounding. INT64_MIN
// has no positive int64 counterpart, and its row checks that both sign and size still come out.
TEST(ScoreText, AboveNineHundredNinetyNineReadsThousandsToOneDecimal) {
    struct Row {
        std::int64_t score;
        const char* text;
    };
    const Row rows[] = {
        {0, "0"},
        {999, "999"},
        {-5, "-5"},
        // Below zero as above, and past a thousand thousands in millions (the plain form of
        // these read "-1500" and "1000.0K").
        {-1500, "-1.5K"},
        {-999, "-999"},
        {1234567, "1.2M"},
        {INT64_MIN, "-9223372036854.8M"},
        {1000, "1.0K"},
        {1234, "1.2K"},
        {1500, "1.5K"},
        {12345, "12.3K"},
        {15000, "15.0K"},
        {123456, "123.5K"},
        {999949, "999.9K"},
        {999950, "1.0M"},
        // Decimal halves go up, whether or not the binary fraction of score / 1000 lies just
        // below the half (1.25 is exact, 1.45 is stored as 1.4499...).
        {1250, "1.3K"},
        {1350, "1.4K"},
        {1450, "1.5K"},
        {2050, "2.1K"},
        {1049, "1.0K"},
        {1051, "1.1K"},
    };
    // The streamed score labels a failing row, since the table itself gives no names.
    for (const Row& row : rows) EXPECT_EQ(scoreText(row.score), row.text) << row.score;
}

// 59.6 stays in seconds because it is below 60 before rounding, and only then rounds to "60s". The
// same holds at each larger unit.
TEST(RelativeAgeText, UnitsAreComparedUnroundedThenRoundedHalfAwayFromZero) {
    // Months and years are not spelled out, but the rows imply 30 and 360 days. 45 days is 1.5
    // months, which reads "2mo", and 540 days is 1.5 years, which reads "2y".
    constexpr double minute = 60, hour = 3600, day = 86400;
    struct Row {
        double seconds;
        const char* text;
    };
    const Row rows[] = {
        {0, "0s"},
        {59, "59s"},
        {59.4, "59s"},
        {59.6, "60s"},
        {-10, "-10s"},  // ten seconds in the future
        {-10.5, "-11s"},
        {-0.4, "0s"},
        {60, "1m"},
        {90, "2m"},  // 1.5 minutes, the half away from zero
        {59.6 * minute, "60m"},
        {hour, "1h"},
        {23.4 * hour, "23h"},
        {23.6 * hour, "24h"},
        {day, "1d"},
        {30 * day, "30d"},
        {29.6 * day, "30d"},
        // Past 30 days, unrounded, is months: 30.4 days is 1.01 months.
        {30.4 * day, "1mo"},
        {31 * day, "1mo"},
        {45 * day, "2mo"},  // 1.5 months
        {359 * day, "12mo"},
        {360 * day, "1y"},
        {400 * day, "1y"},
        {540 * day, "2y"},  // 1.5 years
    };
    // The streamed seconds label a failing row.
    for (const Row& row : rows)
        EXPECT_EQ(relativeAgeText(row.seconds), row.text) << row.seconds << " seconds";
}

// The clock always returns 1000. A timestamp of 910 is 90 seconds old and reads "2m". 1010 lies 10
// seconds ahead and reads "-10s". No timestamp gives an empty text.
TEST(PostTexts, AgeIsMeasuredAgainstTheGivenClock) {
    PostTexts texts([] { return 1000.0; });
    EXPECT_EQ(texts.age(1000 - 90), "2m");
    EXPECT_EQ(texts.age(1010), "-10s");
    EXPECT_EQ(texts.age(std::nullopt), "");
}

// Group separators are checked in three locales: comma, period, and the C locale, which still gets
// commas because the tooltip asks for them.
TEST(PostTexts, TooltipsUseTheLocalesGroupingAndItsLongDateAndTime) {
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    PostTexts texts([] { return 0.0; }, american);
    EXPECT_EQ(texts.groupedNumber(12345), "12,345");
    EXPECT_EQ(texts.groupedNumber(-1234567), "-1,234,567");
    EXPECT_EQ(texts.groupedNumber(999), "999");
    PostTexts german([] { return 0.0; }, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.groupedNumber(12345), "12.345");
    // The C locale leaves out group separators unless asked: the tooltip asks.
    PostTexts plain([] { return 0.0; }, QLocale::c());
    EXPECT_EQ(plain.groupedNumber(12345), "12,345");

    const double timestamp = 1'700'000'000;  // 14 November 2023, 22:13:20 UTC
    // The expected date and time come from the same instant converted to the machine's own time
    // zone, so the test holds wherever it runs.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(1'700'000'000).toLocalTime();
    const QString text = texts.longDateTime(timestamp);
    // The tooltip must open with the locale's long date. It must then carry the year and a
    // twelve-hour time with seconds.
    EXPECT_TRUE(text.startsWith(american.toString(local.date(), QLocale::LongFormat)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(local.date().year()))) << text.toStdString();
    EXPECT_TRUE(text.contains(american.toString(local.time(), QStringLiteral("h:mm:ss AP"))))
        << text.toStdString();
    // A post without a timestamp gets an empty tooltip, not a date at the epoch.
    EXPECT_EQ(texts.longDateTime(std::nullopt), "");
}

// upvotes and comments are static and need no clock. ageWithIcon uses the clock at 100, so a
// timestamp of 10 is 90 seconds old and reads "2m".
TEST(PostTexts, IconsComeDirectlyBeforeTheirTextInTheSameStyle) {
    TextStyle style;
    style.pointSize = 12;
    style.color = ColorRole::secondaryLabel;
    struct Row {
        StyledText text;
        const char* icon;
        const char* words;
    };
    PostTexts texts([] { return 100.0; });
    const Row rows[] = {
        {PostTexts::upvotes(1500, style), "arrow-up", "1.5K"},
        {PostTexts::comments(12345, style), "bubble", "12.3K"},
        {texts.ageWithIcon(10, style), "clock", "2m"},
    };
    // Each text must be one paragraph of exactly two runs: the icon first, then the words, both
    // carrying the style they were given.
    for (const Row& row : rows) {
        ASSERT_EQ(row.text.paragraphs().size(), 1u);
        const auto& runs = row.text.paragraphs()[0].runs;
        ASSERT_EQ(runs.size(), 2u) << row.icon;
        EXPECT_EQ(runs[0].iconName, row.icon);
        EXPECT_EQ(runs[0].style, style);
        EXPECT_EQ(runs[1].text, row.words);
        EXPECT_EQ(runs[1].style, style);
    }
}

}  // namespace
