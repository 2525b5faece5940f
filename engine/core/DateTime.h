// Local date and time as 100-nanosecond ticks since 0001-01-01 00:00, and time spans.
//
// Ticks are the unit stored in preferences ("LastChestOpen", screenshot names), so the count must be
// stable: DateTime(ticks).ticks() == ticks for every date from 0001-01-01 to 9999-12-31.
// `DateTime::now()` reads the local wall clock (the system's time zone, daylight saving included);
// tests replace the clock with `DateTime::setClock`.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : ticks_(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
        : ticks_(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond +
                 milliseconds * TicksPerMillisecond) {}

    static constexpr TimeSpan fromTicks(int64_t t) { return TimeSpan(t); }
    // Fractions are rounded to the nearest tick.
    static TimeSpan fromMilliseconds(double ms);
    static TimeSpan fromSeconds(double s);
    static TimeSpan fromMinutes(double m);
    static TimeSpan fromHours(double h);
    static TimeSpan fromDays(double d);

    constexpr int64_t ticks() const { return ticks_; }
    // Components, truncated toward zero; they carry the span's sign (-90 s: Minutes -1, Seconds -30).
    constexpr int days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    constexpr int hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    constexpr int minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    constexpr int seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    constexpr int milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
    // Whole span in a unit, with the fraction.
    constexpr double totalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    constexpr double totalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    constexpr double totalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    constexpr double totalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    constexpr double totalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    // "[-][d.]hh:mm:ss[.fffffff]": days only when non-zero, hours, minutes and seconds two digits
    // each, the seven-digit tick fraction only when non-zero (so parse(toString()) is exact).
    std::string toString() const;
    // Reads "[-][d.]h:m[:s[.f]]" or a plain day count "[-]d", surrounding blanks ignored; hours 0..23,
    // minutes and seconds 0..59, at most seven fraction digits. Anything else gives nullopt.
    static std::optional<TimeSpan> parse(std::string_view text);

    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

    static constexpr TimeSpan zero() { return TimeSpan(0); }

private:
    int64_t ticks_ = 0;
};

class DateTime {
public:
    // Ticks of 1970-01-01 00:00 (the Unix epoch).
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

    constexpr DateTime() = default;
    // Ticks are clamped to the representable range.
    constexpr explicit DateTime(int64_t ticks) : ticks_(ticks < 0 ? 0 : ticks > MaxTicks ? MaxTicks : ticks) {}
    // Fields as on a calendar (month 1..12, day 1..31); an impossible date gives MinValue.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    static constexpr DateTime minValue() { return DateTime(int64_t{0}); }
    static constexpr DateTime maxValue() { return DateTime(MaxTicks); }

    // The local wall-clock time now (or the test clock's).
    static DateTime now();
    // Replaces the clock; nullptr restores the system clock. Returns the previous one.
    using Clock = std::function<DateTime()>;
    static Clock setClock(Clock clock);

    constexpr int64_t ticks() const { return ticks_; }
    int year() const;
    int month() const;
    int day() const;
    constexpr int hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
    constexpr int minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
    constexpr int second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
    constexpr int millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }

    // "yyyy-MM-dd HH:mm:ss": the stored text form, exact to the second.
    std::string toString() const;
    // Reads "yyyy-MM-dd[ HH:mm[:ss[.f]]]" (a 'T' may stand for the blank). nullopt on anything else.
    static std::optional<DateTime> parse(std::string_view text);

    constexpr DateTime operator+(TimeSpan s) const { return DateTime(ticks_ + s.ticks()); }
    constexpr DateTime operator-(TimeSpan s) const { return DateTime(ticks_ - s.ticks()); }
    constexpr TimeSpan operator-(DateTime o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr auto operator<=>(const DateTime&) const = default;

private:
    int64_t ticks_ = 0;
};

}  // namespace eng
