/*
 * Converts Moments to ISO 8601 text and back. appendTextOf breaks the moment into local fields
 * with localtime_r, or into UTC with gmtime_r when the offset has seconds, and writes the digits
 * into a fixed buffer. momentOfText and momentOfBasicUtcText check separators at fixed positions
 * and read fixed-width fields with `digits`. They turn those fields into seconds since 1970 with
 * secondsOfFields and, for an offset text, subtract the offset.
 */
#include "model/IsoTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>


namespace tolvane::model::isoTime {

namespace {

// The digits at [at, at + count) as a number, or -1 when one is no digit.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    // A field running past the end gives -1, which secondsOfFields refuses.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<long long> secondsOfFields(int year, int month, int day, int hour, int minute, int second) {
    // Any -1 from `digits` refuses the whole text.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // date.ok() refuses days such as February 30. A second of 60 is refused too.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const long long days = std::chrono::sys_days(date).time_since_epoch().count();
    // For example, 1970-01-02 01:00:00 gives 1 * 86400 + 3600 = 90000.
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace

void appendTextOf(std::string& out, Moment moment) {
    // The moment's tick count is handed to the C time functions as a time_t.
    const std::time_t t = static_cast<std::time_t>(moment.time_since_epoch().count());
    std::tm parts{};
    ::localtime_r(&t, &parts);
    // An offset with seconds cannot be written: the same instant in UTC.
    const bool inUtc = parts.tm_gmtoff % 60 != 0;
    if (inUtc) ::gmtime_r(&t, &parts);
    // This is read after any gmtime_r call, so it is 0 in the UTC case.
    const long offset = parts.tm_gmtoff;
    const long magnitude = offset < 0 ? -offset : offset;
    const long year = parts.tm_year + 1900L;
    if (year < 0 || year > 9999) {
        // Outside four digits; rare enough for the general formatter.
        char text[64];
        std::snprintf(text, sizeof text, "%04ld-%02d-%02dT%02d:%02d:%02d", year, parts.tm_mon + 1, parts.tm_mday,
                      parts.tm_hour, parts.tm_min, parts.tm_sec);
        out += text;
        if (inUtc) {
            out += 'Z';
            return;
        }
        // Hours and minutes of the offset: 28800 seconds gives +08:00.
        std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60);
        out += text;
        return;
    }
    // "yyyy-MM-ddTHH:mm:ss±HH:MM", digit by digit: this runs twice for every exported record.
    char text[25];
    // Writes the last two decimal digits of value, so year 2026 is written as 20 then 26.
    const auto two = [&text](int at, long value) {
        text[at] = static_cast<char>('0' + value / 10 % 10);
        text[at + 1] = static_cast<char>('0' + value % 10);
    };
    two(0, year / 100);
    two(2, year % 100);
    text[4] = '-';
    two(5, parts.tm_mon + 1);
    text[7] = '-';
    two(8, parts.tm_mday);
    text[10] = 'T';
    two(11, parts.tm_hour);
    text[13] = ':';
    two(14, parts.tm_min);
    text[16] = ':';
    two(17, parts.tm_sec);
    if (inUtc) {
        // The 19 characters before the offset, followed by Z.
        out.append(text, 19);
        out += 'Z';
        return;
    }
    text[19] = offset < 0 ? '-' : '+';
    two(20, magnitude / 3600);
    text[22] = ':';
    two(23, magnitude / 60 % 60);
    // All 25 characters are appended by length, with no terminating zero.
    out.append(text, sizeof text);
}

std::string textOf(Moment moment) {
    std::string text;
    appendTextOf(text, moment);
    return text;
}

std::optional<Moment> momentOfText(std::string_view text) {
    // Twenty characters is the shortest form: 19 for the fields plus "Z". A space is accepted in
    // place of T.
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto local = secondsOfFields(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2), digits(text, 11, 2),
                                       digits(text, 14, 2), digits(text, 17, 2));
    if (!local) return std::nullopt;
    const std::string_view zone = text.substr(19);
    // With Z, the fields are already UTC.
    if (zone == "Z") return Moment(std::chrono::seconds(*local));
    // Six characters is "+08:00" and five is "+0800".
    if (zone.size() != 6 && zone.size() != 5) return std::nullopt;
    if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
    const int hours = digits(zone, 1, 2);
    const bool colon = zone.size() == 6;
    if (colon && zone[3] != ':') return std::nullopt;
    const int minutes = digits(zone, colon ? 4 : 3, 2);
    if (hours < 0 || minutes < 0 || hours > 18 || minutes > 59) return std::nullopt;
    const long long offset = (hours * 3600LL + minutes * 60LL) * (zone[0] == '-' ? -1 : 1);
    // For example, "2026-05-04T09:00:00+08:00" gives 09:00 minus 8 hours, which is 01:00 UTC.
    return Moment(std::chrono::seconds(*local - offset));
}

std::optional<Moment> momentOfBasicUtcText(std::string_view text) {
    // The length check comes before indexing. For example, "20260504T010000Z" has T at position 8
    // and Z at position 15.
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
    const auto seconds = secondsOfFields(digits(text, 0, 4), digits(text, 4, 2), digits(text, 6, 2),
                                         digits(text, 9, 2), digits(text, 11, 2), digits(text, 13, 2));
    if (!seconds) return std::nullopt;
    return Moment(std::chrono::seconds(*seconds));
}

}  // namespace tolvane::model::isoTime
