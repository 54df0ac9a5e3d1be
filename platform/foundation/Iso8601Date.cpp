/*
 * Turns seconds since 1970 into UTC date text and back with its own calendar arithmetic, so no
 * time zone setting plays a part. Formatting splits the seconds into a day number and a second of
 * that day, then the day number into year, month and day; parsing checks layout and ranges and
 * goes the opposite way. Both count 1970-01-01 as day 0.
 */
#include "platform/foundation/Iso8601Date.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace foundation {

namespace {

// Howard Hinnant's days-from-civil algorithms, for the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // The year is taken to start in March, which puts the leap day at its end; January and
    // February count with the year before.
    year -= month <= 2;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // Counts from 1 March: 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31.
    unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing, or the last day of a 400-year era would fall in
    // year 400: (146096 - 100 + 4 - 1) / 365 = 399.
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

bool readDigits(std::string_view text, std::size_t start, std::size_t count, unsigned& number) {
    number = 0;
    for (std::size_t index = start; index < start + count; ++index) {
        char digit = text[index];
        if (digit < '0' || digit > '9')
            return false;
        number = number * 10 + static_cast<unsigned>(digit - '0');
    }
    return true;
}

constexpr std::int64_t secondsPerDay = 86400;
// Years 0000 to 9999 keep the text form at its fixed width.
constexpr double earliest = -62167219200.0;
constexpr double latest = 253402300799.0;

} // namespace

std::string Iso8601Date::format(double secondsSince1970) {
    // Not-a-number becomes 0 and infinities end at the limits, so the cast below stays in range.
    double clamped =
        std::isnan(secondsSince1970) ? 0 : std::fmin(std::fmax(secondsSince1970, earliest), latest);
    auto seconds = static_cast<std::int64_t>(std::floor(clamped));
    // Rounds down, where plain division rounds towards zero: second -1 gives day -1 and second
    // 86399 of it, 23:59:59.
    std::int64_t days =
        seconds >= 0 ? seconds / secondsPerDay : (seconds - secondsPerDay + 1) / secondsPerDay;
    std::int64_t secondOfDay = seconds - days * secondsPerDay;
    CivilDate date = civilFromDays(days);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return text;
}

std::optional<double> Iso8601Date::parse(std::string_view text) {
    // The length is tested first, as the fixed positions read here and by readDigits must exist.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    unsigned year, month, day, hour, minute, second;
    if (!readDigits(text, 0, 4, year) || !readDigits(text, 5, 2, month) || !readDigits(text, 8, 2, day) ||
        !readDigits(text, 11, 2, hour) || !readDigits(text, 14, 2, minute) ||
        !readDigits(text, 17, 2, second))
        return std::nullopt;
    // Second 60 passes, as in a leap second, and counts as the start of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::int64_t days = daysFromCivil(year, month, day);
    return static_cast<double>(days * secondsPerDay + hour * 3600 + minute * 60 + second);
}

} // namespace foundation
