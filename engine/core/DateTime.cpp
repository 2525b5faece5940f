/*
 * Turns calendar dates, clock readings and text into counts of 100-nanosecond ticks, and back.
 * Dates go through a day number counted from 0001-01-01: one helper builds it from year, month and
 * day, another takes it apart, and the time of day is the remainder within the day. Both parsers
 * walk a trimmed copy of the text view with the same cursor, check ranges after reading, and
 * return nothing on failure. The current time comes from a replaceable clock shared by the whole
 * process under a mutex, with the system clock as fallback.
 */
#include "engine/core/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace eng {
namespace {

// Days from 0001-01-01 to the given proleptic Gregorian date (month 1..12).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Shift to a year starting in March so the leap day ends the year.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted by 399 to round down
    // to their 400-year cycle.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 gives the days before that month: 31 for April,
    // 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719162 days lie between 0001-01-01 and 1970-01-01; the algorithm counts from 0000-03-01.
    const int64_t daysFrom1970 = era * 146097 + static_cast<int64_t>(doe) - 719468;
    // 2000-03-01 starts a cycle: era 5 with day 0 gives 730485 - 719468 = 11017 days from 1970, so
    // the result is 730179.
    return daysFrom1970 + 719162;
}

struct Civil {
    int year;
    unsigned month, day;
};

// Inverse of daysFromCivil: 730179 becomes z = 730485, which is era 5, day 0, and so 2000-03-01.
Civil civilFromDays(int64_t daysSince0001) {
    const int64_t z = daysSince0001 - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the leap days first makes every year 365 days long for the division. The last
    // term matters only on the cycle's final day, 146096, which would otherwise land in year 400
    // instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    return {static_cast<int>(y + (m <= 2)), m, d};
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be 1..12, since it indexes the table unchecked.
int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

DateTime systemNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto sinceEpoch = duration_cast<nanoseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(sinceEpoch / 1'000'000'000);
    std::tm local{};
    localtime_r(&secs, &local);
    const int64_t utcTicks = DateTime::UnixEpochTicks + sinceEpoch / 100;
    // tm_gmtoff is the local offset in seconds east of UTC, daylight saving included, so adding it
    // turns UTC ticks into wall-clock ticks.
    return DateTime(utcTicks + static_cast<int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond);
}

// Guards gClock, which is empty while the system clock is in use.
std::mutex gClockMutex;
DateTime::Clock gClock;

// A small cursor over text for the parsers.
struct Scanner {
    std::string_view s;
    size_t i = 0;
    bool done() const { return i >= s.size(); }
    bool peek(char c) const { return i < s.size() && s[i] == c; }
    bool eat(char c) {
        if (!peek(c)) return false;
        ++i;
        return true;
    }
    // Reads 1..maxDigits decimal digits.
    bool number(int64_t& out, int maxDigits = 9, int* digits = nullptr) {
        // On failure `out` keeps its old value, but the cursor may have moved past the digits, so
        // callers give up rather than retry.
        int n = 0;
        int64_t v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < maxDigits) {
            v = v * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        if (digits) *digits = n;
        if (n == 0) return false;
        // More digits than allowed is an error, not a silent split.
        if (i < s.size() && s[i] >= '0' && s[i] <= '9') return false;
        out = v;
        return true;
    }
    // Reads ".fffffff" (1..7 digits) as ticks.
    bool fraction(int64_t& ticks) {
        int digits = 0;
        int64_t v = 0;
        if (!number(v, 7, &digits)) return false;
        // Missing digits count as trailing zeros: ".5" reads 5 and scales to 5,000,000 ticks, half
        // a second.
        for (int k = digits; k < 7; ++k) v *= 10;
        ticks = v;
        return true;
    }
};

std::string_view trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

TimeSpan fromUnits(double value, int64_t ticksPerUnit) {
    // The bounds below are written as negated comparisons so that NaN, which fails every
    // comparison, takes the first branch and never reaches the integer cast.
    const double t = std::round(value * static_cast<double>(ticksPerUnit));
    // Saturate instead of overflowing on absurd inputs.
    if (!(t < 9.2e18)) return TimeSpan(INT64_MAX);
    // One above INT64_MIN, so the span can still be negated.
    if (!(t > -9.2e18)) return TimeSpan(INT64_MIN + 1);
    return TimeSpan(static_cast<int64_t>(t));
}

}  // namespace

TimeSpan TimeSpan::fromMilliseconds(double ms) { return fromUnits(ms, TicksPerMillisecond); }
TimeSpan TimeSpan::fromSeconds(double s) { return fromUnits(s, TicksPerSecond); }
TimeSpan TimeSpan::fromMinutes(double m) { return fromUnits(m, TicksPerMinute); }
TimeSpan TimeSpan::fromHours(double h) { return fromUnits(h, TicksPerHour); }
TimeSpan TimeSpan::fromDays(double d) { return fromUnits(d, TicksPerDay); }

// The sign is written once for the whole span: -90 seconds gives "-00:01:30".
std::string TimeSpan::toString() const {
    // Work on the magnitude in unsigned arithmetic so INT64_MIN does not overflow.
    const bool negative = ticks_ < 0;
    const uint64_t t = negative ? 0 - static_cast<uint64_t>(ticks_) : static_cast<uint64_t>(ticks_);
    const uint64_t days = t / TicksPerDay;
    const unsigned hours = static_cast<unsigned>(t / TicksPerHour % 24);
    const unsigned minutes = static_cast<unsigned>(t / TicksPerMinute % 60);
    const unsigned seconds = static_cast<unsigned>(t / TicksPerSecond % 60);
    const unsigned fraction = static_cast<unsigned>(t % TicksPerSecond);
    char buf[64];
    int n = 0;
    if (negative) buf[n++] = '-';
    if (days) n += std::snprintf(buf + n, sizeof buf - n, "%llu.", static_cast<unsigned long long>(days));
    n += std::snprintf(buf + n, sizeof buf - n, "%02u:%02u:%02u", hours, minutes, seconds);
    if (fraction) std::snprintf(buf + n, sizeof buf - n, ".%07u", fraction);
    return buf;
}

std::optional<TimeSpan> TimeSpan::parse(std::string_view text) {
    Scanner sc{trim(text)};
    if (sc.s.empty()) return std::nullopt;
    const bool negative = sc.eat('-');
    int64_t first = 0;
    // What the first number means depends on what follows: "2" is two days, "2:30" is two hours
    // and a half, "2.03:00" is two days and three hours. "1.5" fails, because a dot makes the 5 an
    // hour that needs minutes after it.
    if (!sc.number(first, 8)) return std::nullopt;
    int64_t days = 0, hours = 0, minutes = 0, seconds = 0, frac = 0;
    if (sc.done()) {
        days = first;  // a bare number counts days
    } else {
        if (sc.eat('.')) {
            days = first;
            if (!sc.number(hours, 2)) return std::nullopt;
        } else {
            hours = first;
        }
        if (!sc.eat(':') || !sc.number(minutes, 2)) return std::nullopt;
        if (sc.eat(':')) {
            if (!sc.number(seconds, 2)) return std::nullopt;
            if (sc.eat('.') && !sc.fraction(frac)) return std::nullopt;
        }
        if (!sc.done()) return std::nullopt;
    }
    if (hours > 23 || minutes > 59 || seconds > 59 || days > 10'675'199) return std::nullopt;
    const int64_t t = days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond + frac;
    // The minus applies to the sum, so "-1.02:00" is minus 26 hours.
    return TimeSpan(negative ? -t : t);
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // The month is tested before daysInMonth runs, because the short circuit keeps a bad month
    // away from its table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
        ticks_ = 0;
        return;
    }
    ticks_ = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * TimeSpan::TicksPerDay +
             hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
             millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::now() {
    // The clock is copied under the lock and called after it is released, so a clock that itself
    // calls now() or setClock() does not deadlock.
    Clock clock;
    {
        std::lock_guard lock(gClockMutex);
        clock = gClock;
    }
    return clock ? clock() : systemNow();
}

DateTime::Clock DateTime::setClock(Clock clock) {
    std::lock_guard lock(gClockMutex);
    Clock old = std::move(gClock);
    gClock = std::move(clock);
    return old;
}

int DateTime::year() const { return civilFromDays(ticks_ / TimeSpan::TicksPerDay).year; }
int DateTime::month() const { return static_cast<int>(civilFromDays(ticks_ / TimeSpan::TicksPerDay).month); }
int DateTime::day() const { return static_cast<int>(civilFromDays(ticks_ / TimeSpan::TicksPerDay).day); }

std::string DateTime::toString() const {
    // One conversion serves all three date fields, whereas year(), month() and day() each repeat
    // it.
    const Civil c = civilFromDays(ticks_ / TimeSpan::TicksPerDay);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", c.year, c.month, c.day, hour(), minute(), second());
    return buf;
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    Scanner sc{trim(text)};
    int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, frac = 0;
    // The four-digit limit also caps the year at 9999, so only its lower bound is checked later.
    if (!sc.number(y, 4) || !sc.eat('-') || !sc.number(mo, 2) || !sc.eat('-') || !sc.number(d, 2)) return std::nullopt;
    if (!sc.done()) {
        if (!sc.eat(' ') && !sc.eat('T')) return std::nullopt;
        if (!sc.number(h, 2) || !sc.eat(':') || !sc.number(mi, 2)) return std::nullopt;
        if (sc.eat(':')) {
            if (!sc.number(s, 2)) return std::nullopt;
            if (sc.eat('.') && !sc.fraction(frac)) return std::nullopt;
        }
        if (!sc.done()) return std::nullopt;
    }
    // Checked here because the constructor answers an impossible date with tick 0, which could not
    // be told apart from a real 0001-01-01.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(static_cast<int>(y), static_cast<int>(mo)) || h > 23 ||
        mi > 59 || s > 59)
        return std::nullopt;
    DateTime dt(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d), static_cast<int>(h),
                static_cast<int>(mi), static_cast<int>(s));
    // The fraction is added as ticks since the constructor goes no finer than milliseconds.
    return DateTime(dt.ticks() + frac);
}

}  // namespace eng
