/*
 * Checks time spans and calendar dates, both counted in ticks of a ten-millionth of a second, and
 * their text forms. Most cases go both ways, from value to text and back, so writer and parser
 * must agree. Malformed text gives an empty optional, while a constructor given an impossible date
 * gives the minimum value. The last test replaces the global clock and has to put it back.
 */
#include "engine/core/DateTime.h"

#include <gtest/gtest.h>

#include <ctime>

using eng::DateTime;
using eng::TimeSpan;

// Days and the fraction appear only when they are not zero, and a fraction is written with all
// seven digits. TimeSpan(1) is a single tick, hence 0.0000001 s.
TEST(TimeSpan, WrittenAsDaysHoursMinutesSeconds) {
    struct Case {
        TimeSpan span;
        const char* text;
    } cases[] = {
        {TimeSpan(), "00:00:00"},
        {TimeSpan(0, 0, 10), "00:00:10"},
        {TimeSpan(1, 5, 3), "01:05:03"},
        {TimeSpan(23, 59, 59), "23:59:59"},
        {TimeSpan(1, 2, 0, 0), "1.02:00:00"},
        {TimeSpan(400, 0, 0, 1), "400.00:00:01"},
        {TimeSpan::fromSeconds(-90), "-00:01:30"},
        {TimeSpan::fromSeconds(1.5), "00:00:01.5000000"},
        {TimeSpan(1), "00:00:00.0000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.span.toString(), c.text);
        EXPECT_EQ(TimeSpan::parse(c.text), c.span) << c.text;
    }
    // The most negative tick count has no positive counterpart in 64 bits, so a writer that simply
    // flips the sign would overflow. Some text must still come out.
    EXPECT_FALSE(TimeSpan(INT64_MIN).toString().empty());
}

TEST(TimeSpan, ParsingAcceptsTheUsualFormsAndRefusesTheRest) {
    struct Case {
        const char* text;
        int64_t seconds;
    } good[] = {
        {"00:00:10", 10}, {"  00:01:00 ", 60},     {"1:30", 5400},  {"2", 2 * 86400},
        {"0:0:5", 5},     {"-00:00:05", -5},       {"7.00:00:00", 7 * 86400},
        {"1.1:1:1", 86400 + 3661},
    };
    for (const auto& c : good) {
        auto span = TimeSpan::parse(c.text);
        ASSERT_TRUE(span) << c.text;
        // A lone number means days, so "2" is 172800 s, and two parts mean hours and minutes, so
        // "1:30" is 5400 s.
        EXPECT_EQ(span->ticks(), c.seconds * TimeSpan::TicksPerSecond) << c.text;
    }
    EXPECT_EQ(TimeSpan::parse("00:00:01.25"), TimeSpan::fromMilliseconds(1250));
    // Parts out of range are refused, not carried over: 24 hours is not a day. Days need a dot, so
    // four colon parts fail, and eight fraction digits are finer than a tick.
    for (const char* bad : {"", " ", "abc", "24:00:00", "00:60:00", "00:00:60", "1:2:3:4", "00:00:10x", "1..2:00:00",
                            ".5", "00:00:01.12345678", "--1", "1.", "10:", "+00:00:10", "100:00"})
        EXPECT_EQ(TimeSpan::parse(bad), std::nullopt) << "\"" << bad << "\"";
}

TEST(TimeSpan, ComponentsAndTotals) {
    const TimeSpan t(1, 5, 3);  // the countdown shows minutes and seconds only: 05:03
    EXPECT_EQ(t.hours(), 1);
    EXPECT_EQ(t.minutes(), 5);
    EXPECT_EQ(t.seconds(), 3);
    EXPECT_DOUBLE_EQ(t.totalMilliseconds(), 3'903'000);
    const TimeSpan neg = TimeSpan::fromSeconds(-90);
    // The sign goes to each part: -90 s reads as -1 minute and -30 seconds, not as -2 minutes and
    // 30 seconds.
    EXPECT_EQ(neg.minutes(), -1);
    EXPECT_EQ(neg.seconds(), -30);
    EXPECT_EQ(TimeSpan::fromMilliseconds(10'000), TimeSpan(0, 0, 10));
    EXPECT_EQ(TimeSpan(2, 3, 4, 5, 6).milliseconds(), 6);
    EXPECT_EQ(TimeSpan(2, 3, 4, 5).days(), 2);
    EXPECT_EQ(TimeSpan::fromHours(1.5), TimeSpan(1, 30, 0));
    EXPECT_EQ((TimeSpan(0, 1, 0) - TimeSpan(0, 0, 1)).toString(), "00:00:59");
}

TEST(DateTime, TicksCountFromTheFirstDayOfYearOne) {
    EXPECT_EQ(DateTime(1, 1, 1).ticks(), 0);
    EXPECT_EQ(DateTime(1970, 1, 1).ticks(), DateTime::UnixEpochTicks);
    EXPECT_EQ(DateTime(2000, 1, 1).ticks(), 630'822'816'000'000'000);
    // 999 ms leaves the last millisecond open. It holds 10,000 ticks, so 9,999 more reach the last
    // tick of year 9999.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).ticks() + 9999, DateTime::MaxTicks);
    EXPECT_EQ(DateTime(2024, 3, 1) - DateTime(2024, 2, 28), TimeSpan(2, 0, 0, 0)) << "2024 is a leap year";
    EXPECT_EQ(DateTime(2100, 3, 1) - DateTime(2100, 2, 28), TimeSpan(1, 0, 0, 0)) << "2100 is not";
}

TEST(DateTime, FieldsRoundTripAcrossTheCalendar) {
    struct Case {
        int y, mo, d, h, mi, s;
    } cases[] = {{1, 1, 1, 0, 0, 0},          {4, 2, 29, 12, 0, 0},     {1600, 2, 29, 1, 2, 3},
                 {1899, 12, 31, 23, 59, 59}, {1970, 1, 1, 0, 0, 0},     {2000, 2, 29, 6, 30, 0},
                 {2023, 12, 31, 23, 59, 59}, {2024, 1, 1, 0, 0, 1},     {9999, 12, 31, 23, 59, 59}};
    // The dates sit on the edges of the calendar rules: the first and last year, leap days in 4,
    // 1600 and 2000, and both sides of a new year.
    for (const auto& c : cases) {
        const DateTime dt(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(dt.year(), c.y);
        EXPECT_EQ(dt.month(), c.mo);
        EXPECT_EQ(dt.day(), c.d);
        EXPECT_EQ(dt.hour(), c.h);
        EXPECT_EQ(dt.minute(), c.mi);
        EXPECT_EQ(dt.second(), c.s);
        // Ticks alone must carry the whole value, and so must the text in the line below, since
        // these cases have no fraction of a second.
        EXPECT_EQ(DateTime(dt.ticks()), dt);
        EXPECT_EQ(DateTime::parse(dt.toString()), dt) << dt.toString();
    }
    // The constructor does not throw. The minimum value stands for a refused date, so it cannot be
    // told apart from a real first of January of year 1.
    EXPECT_EQ(DateTime(2001, 2, 29), DateTime::minValue()) << "impossible dates are refused";
    EXPECT_EQ(DateTime(2001, 13, 1), DateTime::minValue());
    EXPECT_EQ(DateTime(2024, 5, 6, 7, 8, 9).toString(), "2024-05-06 07:08:09");
}

TEST(DateTime, ParsingTheStoredForm) {
    EXPECT_EQ(DateTime::parse("2024-05-06T07:08:09"), DateTime(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(DateTime::parse(" 2024-05-06 07:08 "), DateTime(2024, 5, 6, 7, 8, 0));
    EXPECT_EQ(DateTime::parse("2024-05-06"), DateTime(2024, 5, 6));
    // One fraction digit means tenths, so .5 is 500 ms and not 5.
    EXPECT_EQ(DateTime::parse("2024-05-06 07:08:09.5")->millisecond(), 500);
    for (const char* bad : {"", "yesterday", "2024-13-01", "2023-02-29", "2024-05-06 24:00:00", "2024-05-06 07:08:09 x",
                            "0000-01-01", "2024/05/06", "12345-01-01"})
        EXPECT_EQ(DateTime::parse(bad), std::nullopt) << bad;
}

TEST(DateTime, NowReadsTheLocalClockOrTheTestClock) {
    // Read before now(), so the clock may pass into another second in between. The two-second
    // tolerance below absorbs that.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // The C library counts years from 1900 and months from 0, hence the two corrections.
    const DateTime expected(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec);
    const TimeSpan off = DateTime::now() - expected;
    EXPECT_LT(std::abs(off.totalSeconds()), 2.0) << "Now() is local wall-clock time";

    DateTime fake(2030, 1, 2, 3, 4, 5);
    // Captures by reference, so moving fake forward by ten seconds shows in the next now() without
    // setting the clock again.
    DateTime::setClock([&] { return fake; });
    EXPECT_EQ(DateTime::now(), fake);
    fake = fake + TimeSpan(0, 0, 10);
    EXPECT_EQ(DateTime::now().toString(), "2030-01-02 03:04:15");
    // Must happen before fake goes out of scope, or later callers of now() would read a dead
    // local. A null clock means the system's again.
    DateTime::setClock(nullptr);
    EXPECT_GT(DateTime::now().year(), 2020);
}
