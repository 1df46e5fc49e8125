/*
 * Implements the calendar functions over the process's local time, using localtime_r for reading
 * instants and std::chrono dates for day arithmetic. formatMoment and parseMoment both walk a
 * pattern with walkPattern, each passing its own handlers for fields and literal characters. A
 * local clock reading becomes an instant through "wall" seconds (the clock's reading counted as if
 * it were UTC) and instantOfWall, which settles times repeated or skipped when the clocks change;
 * clockInstant, parseMoment and addDays all pass through it. Name tables are only marked for
 * translation and are translated through platform::translate when a name is asked for.
 */
#include "model/Calendar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include "model/IsoTime.h"
#include "platform/Log.h"
#include "platform/Translation.h"

namespace tolvane::model::calendar {

namespace {

// Index 0 is Sunday, as in tm_wday; weekdayName subtracts one from its 1-based number.
constexpr const char* kWeekdayNames[] = {TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周日"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周一"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周二"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周三"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周四"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周五"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周六")};
// Twelve names, January first, each translated when monthNamesOfYear reads it.
constexpr const char* kMonthNames[] = {TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "一月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "二月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "三月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "四月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "五月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "六月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "七月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "八月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "九月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "十月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "十一月"),
                                       TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "十二月")};
// A month's short name where a date is written out ("Mon 4 May"); Chinese writes numbers instead.
constexpr const char* kShortMonthNames[] = {TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "1月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "2月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "3月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "4月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "5月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "6月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "7月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "8月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "9月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "10月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "11月"),
                                            TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "12月")};

// Broken-down local time of a moment.
std::tm localParts(Moment moment) {
    // A Moment counts whole seconds since the epoch, so the count is a time_t.
    const std::time_t t = moment.time_since_epoch().count();
    std::tm parts{};
    ::localtime_r(&t, &parts);
    return parts;
}

// Length in bytes of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // Checks the lead byte's top bits: 0xE4, which starts a Chinese character, gives 0xE4 >> 4 ==
    // 0xE, so 3. A continuation byte (0x80 … 0xBF) fits none of the patterns and counts as 1.
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// Only these six letters are fields, so characters such as "年", "-" or ":" in a pattern are copied
// or matched as they are.
bool isFieldLetter(char c) { return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's'; }

// Walks a pattern: calls onField(letter, width) for each run of a field letter
// and onLiteral(bytes) for each other character.
template <typename Field, typename Literal>
bool walkPattern(std::string_view pattern, Field onField, Literal onLiteral) {
    std::size_t i = 0;
    while (i < pattern.size()) {
        // A run of one letter is one field: "yyyyMMdd" gives ('y', 4), ('M', 2), ('d', 2).
        if (isFieldLetter(pattern[i])) {
            std::size_t j = i;
            while (j < pattern.size() && pattern[j] == pattern[i]) ++j;
            if (!onField(pattern[i], static_cast<int>(j - i))) return false;
            i = j;
        } else {
            // A literal is one whole UTF-8 character, cut short where the pattern ends inside a
            // sequence so that substr never reaches past the end.
            const std::size_t length =
                std::min(sequenceLength(static_cast<unsigned char>(pattern[i])), pattern.size() - i);
            // Either handler returning false stops the walk at once, and walkPattern then returns
            // false.
            if (!onLiteral(pattern.substr(i, length))) return false;
            i += length;
        }
    }
    return true;
}

// Pads with zeros up to the width and never cuts: 7 at width 2 gives "07", 2026 at width 2 stays
// "2026".
void appendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}


// The UTC offset in seconds in force at an instant, positive east of Greenwich: 28800 in a +08:00
// zone.
long offsetAt(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    ::localtime_r(&t, &parts);
    return parts.tm_gmtoff;
}

// The seconds the local clock shows at an instant, counted as if it were UTC.
long long wallOf(long long seconds) { return seconds + offsetAt(seconds); }

// Days since the epoch times 86400 plus the minutes, with no zone applied: 1970-01-02 at minute 60
// gives 86400 + 3600 = 90000.
long long wallOf(Date date, int minuteOfDay) {
    return std::chrono::sys_days(date).time_since_epoch().count() * 86400LL + minuteOfDay * 60LL;
}

// Clocks move by an hour or two; no zone changes its offset twice within this.
constexpr long long kSettled = 3 * 3600;

// The first instant at which the local clock reads `wall` or later.
Moment instantOfWall(long long wall) {
    // Nearly always: the offset in force then names the instant, and no change
    // of the clocks lies near enough to repeat or skip that time.
    const long offset = offsetAt(wall - offsetAt(wall));
    // For 09:00 in a +08:00 zone the offset is 28800, and the guess is the instant eight hours
    // earlier in UTC, whose clock reads 09:00.
    const long long guess = wall - offset;
    // If the offset is the same at the guess and three hours before and after it, no clock change
    // lies near enough to repeat or skip that reading.
    if (offsetAt(guess) == offset && offsetAt(guess - kSettled) == offset && offsetAt(guess + kSettled) == offset)
        return Moment(std::chrono::seconds(guess));
    // Near a change: every offset in force within a day either side may name it.
    std::vector<long> offsets;
    // Seventeen samples, one every three hours from a day before to a day after, each distinct
    // offset kept once.
    for (int k = -8; k <= 8; ++k) {
        const long o = offsetAt(wall + k * kSettled);
        if (std::find(offsets.begin(), offsets.end(), o) == offsets.end()) offsets.push_back(o);
    }
    std::optional<long long> first;
    for (const long o : offsets)
        if (offsetAt(wall - o) == o && (!first || wall - o < *first)) first = wall - o;
    if (first) return Moment(std::chrono::seconds(*first));
    // Skipped: the first instant whose clock reads later than the time asked for.
    const auto [least, most] = std::minmax_element(offsets.begin(), offsets.end());
    // For a skip from +01:00 to +02:00 at 02:00, asking for 02:30 starts the search with low
    // reading 01:29:59 and high reading 03:30:01. The search settles on the instant that reads
    // 03:00, the first after the jump.
    long long low = wall - *most - 1, high = wall - *least + 1;  // reads earlier at low, later at high
    // Narrows until low and high are one second apart, keeping wallOf(low) < wall <= wallOf(high).
    while (high - low > 1) {
        const long long middle = low + (high - low) / 2;
        (wallOf(middle) >= wall ? high : low) = middle;
    }
    return Moment(std::chrono::seconds(high));
}

}  // namespace

Moment now() {
    // A clock pinned from outside: what time does (a running record filling
    // its slots) is tried at the instants a test chooses, without waiting for them.
    if (const char* pinned = std::getenv("TOLVANE_NOW"); pinned && *pinned) {
        // A pinned text that reads as a time with an offset wins; any other text falls through to
        // the system clock.
        if (const auto moment = isoTime::momentOfText(pinned)) return *moment;
        static std::mutex guard;
        static std::string refused;
        const std::lock_guard lock(guard);
        // Logs each refused text once, not on every call; the lock keeps callers on several
        // threads from racing on the remembered text.
        if (refused != pinned) {
            refused = pinned;
            platform::log(std::string("TOLVANE_NOW '") + pinned +
                          "' is no time with an offset (2026-05-04T09:10:00+08:00); the system clock is used");
        }
    }
    // Cut to whole seconds, the resolution of a Moment.
    return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::string formatMoment(Moment moment, std::string_view pattern) {
    const std::tm parts = localParts(moment);
    std::string out;
    out.reserve(pattern.size() + 8);
    walkPattern(
        pattern,
        [&](char letter, int width) {
            switch (letter) {
            // Since appendNumber only pads, "yy" still writes the whole year, such as 2026.
            case 'y': appendNumber(out, parts.tm_year + 1900, width == 2 ? 2 : width); break;
            case 'M': appendNumber(out, parts.tm_mon + 1, width); break;
            case 'd': appendNumber(out, parts.tm_mday, width); break;
            case 'H': appendNumber(out, parts.tm_hour, width); break;
            case 'm': appendNumber(out, parts.tm_min, width); break;
            case 's': appendNumber(out, parts.tm_sec, width); break;
            }
            return true;
        },
        [&](std::string_view literal) {
            out += literal;
            return true;
        });
    return out;
}

std::optional<Moment> parseMoment(std::string_view text, std::string_view pattern) {
    // Fields missing from the pattern keep these defaults, so "HH:mm" alone reads as a time on
    // 1970-01-01.
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::size_t at = 0;
    const bool matched = walkPattern(
        pattern,
        [&](char letter, int width) {
            // A field reads one digit or more, up to its width or at least 4 digits for a year and
            // 2 for any other field. With "yyyy-MM-dd", "2026-5-4" reads "5" and "4", while "MMdd"
            // splits "0504" into 05 and 04.
            const std::size_t most = letter == 'y' ? std::max(width, 4) : std::max(width, 2);
            std::size_t end = at;
            while (end < text.size() && end - at < most && text[end] >= '0' && text[end] <= '9') ++end;
            // A field with no digit where it should start fails the whole match.
            if (end == at) return false;
            int value = 0;
            std::from_chars(text.data() + at, text.data() + end, value);
            at = end;
            switch (letter) {
            case 'y': year = value; break;
            case 'M': month = value; break;
            case 'd': day = value; break;
            case 'H': hour = value; break;
            case 'm': minute = value; break;
            case 's': second = value; break;
            }
            return true;
        },
        [&](std::string_view literal) {
            // A blank in the pattern needs at least one blank in the text and swallows the whole
            // run of them.
            if (literal == " ") {
                if (at >= text.size() || text[at] != ' ') return false;
                while (at < text.size() && text[at] == ' ') ++at;
                return true;
            }
            // Any other literal must match byte for byte.
            if (text.substr(at, literal.size()) != literal) return false;
            at += literal.size();
            return true;
        });
    // Trailing text after the pattern, such as "2026-05-04x", is refused.
    if (!matched || at != text.size()) return std::nullopt;
    const Date date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                    std::chrono::day(static_cast<unsigned>(day))};
    // ok() refuses days such as February 30, and hour 24 or minute 60 are refused; values cannot
    // be negative, since only digits are read.
    if (month < 1 || day < 1 || !date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // Resolved like every clock time, so a time skipped by the clocks parses to the instant they
    // skip to.
    return instantOfWall(wallOf(date, 0) + hour * 3600LL + minute * 60LL + second);
}

Date dateOf(Moment moment) {
    const std::tm parts = localParts(moment);
    return Date{std::chrono::year(parts.tm_year + 1900), std::chrono::month(static_cast<unsigned>(parts.tm_mon + 1)),
                std::chrono::day(static_cast<unsigned>(parts.tm_mday))};
}

Moment clockInstant(Date date, int minuteOfDay) { return instantOfWall(wallOf(date, minuteOfDay)); }

Moment noonOf(Date date) { return clockInstant(date, 12 * 60); }

// The hour is not padded and the minutes take two digits: 7:05 gives "7:05". Seconds are ignored,
// so 23:59:30 also shows "24:00", the end of daySpan.
std::string edgeTextOf(Moment instant) {
    const std::tm parts = localParts(instant);
    if (parts.tm_hour == 23 && parts.tm_min == 59) return "24:00";
    std::string text = std::to_string(parts.tm_hour) + ':';
    appendNumber(text, parts.tm_min, 2);
    return text;
}

// Counts characters with sequenceLength: "年月日" with from 1 and to 2 takes bytes 3 to 6, "月". A
// `from` past the end gives "", and a `to` past the end runs to the end.
std::string charactersBetween(std::size_t from, std::size_t to, std::string_view text) {
    std::size_t character = 0, i = 0, begin = text.size(), end = text.size();
    while (i < text.size()) {
        if (character == from) begin = i;
        if (character == to) {
            end = i;
            break;
        }
        i += sequenceLength(static_cast<unsigned char>(text[i]));
        ++character;
    }
    // from >= to, or a `from` past the text, gives an empty string.
    if (begin >= end) return {};
    return std::string(text.substr(begin, std::min(end, text.size()) - begin));
}

// Midnight through clockInstant, so a day whose midnight is skipped starts at the instant the
// clocks jump to.
Moment startOfDay(Moment moment) { return clockInstant(dateOf(moment), 0); }

// Across a clock change this is 23 or 25 hours rather than 24.
long long secondsBetweenDays(Moment a, Moment b) { return (startOfDay(b) - startOfDay(a)).count(); }

std::string weekdayName(int weekday) {
    if (weekday < 1 || weekday > 7) return {};
    return platform::translate("tolvane::model::calendar", kWeekdayNames[weekday - 1]);
}

// tm_wday counts Sunday as 0, so Sunday becomes 1.
int weekdayOf(Moment moment) { return localParts(moment).tm_wday + 1; }

std::string relativeDayText(std::string_view isoDate) { return relativeDayText(isoDate, now()); }

std::string relativeDayText(std::string_view isoDate, Moment reference) {
    const auto moment = parseMoment(isoDate, kIsoDatePattern);
    // A date that does not parse gives "()".
    if (!moment) return "()";
    // Whole days between the two calendar days; a day of 23 or 25 hours still rounds to one.
    const float days = static_cast<float>(static_cast<double>(secondsBetweenDays(reference, *moment)) / 3600 / 24);
    // Divides the seconds by 86400 and rounds: 25 hours gives 1.04 and 23 hours gives 0.96, both
    // of which round to 1.
    const long d = std::lrint(days);
    const std::string name = weekdayName(weekdayOf(*moment));
    if (d == 0) return platform::translate("tolvane::model::calendar", "今天,") + name;
    // Both one and two days ahead get the "明天," prefix; any other count, past days included, gives
    // the weekday in brackets.
    if (d == 1 || d == 2) return platform::translate("tolvane::model::calendar", "明天,") + name;
    return "(" + name + ")";
}

std::string writtenDate(Moment moment, std::string_view pattern) {
    const std::tm parts = localParts(moment);
    const auto padded = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    // Clamped so the month always indexes the twelve short names.
    const int month = std::clamp(parts.tm_mon, 0, 11);
    return platform::withArguments(
        pattern,
        {std::to_string(parts.tm_year + 1900), padded(month + 1), padded(parts.tm_mday), std::to_string(parts.tm_mday),
         platform::translate("tolvane::model::calendar", kShortMonthNames[month]), weekdayName(parts.tm_wday + 1)});
}

std::string dayOfWeekText(Moment moment) {
    // The pattern is itself translated, so a language can order the parts its own way; in Chinese
    // 4 May gives "05-04" and its weekday.
    return writtenDate(moment, platform::translate("tolvane::model::calendar", "%2-%3 %6"));
}

Moment addDays(Moment moment, int days) {
    const std::tm parts = localParts(moment);
    // Rebuilds the same hour, minute and second on the new date. An 09:00 stays 09:00 across a
    // clock change, and a reading that does not exist on the new day moves to the jump.
    return instantOfWall(wallOf(addDays(dateOf(moment), days), 0) + parts.tm_hour * 3600LL + parts.tm_min * 60LL +
                         parts.tm_sec);
}

Date addDays(Date date, int days) { return Date(std::chrono::sys_days(date) + std::chrono::days(days)); }

DaySpan daySpan(Date date) {
    // A day runs from 7:00 to 23:59 of its local clock.
    return {.date = date, .start = clockInstant(date, 7 * 60), .end = clockInstant(date, 23 * 60 + 59)};
}

DaySpan daySpan(Moment day) { return daySpan(dateOf(day)); }

Date mondayOf(Date date) {
    const std::chrono::weekday weekday{std::chrono::sys_days(date)};
    // iso_encoding counts Monday 1 to Sunday 7, so a Sunday steps back six days and a Monday stays
    // put.
    return addDays(date, -static_cast<int>(weekday.iso_encoding() - 1));
}

Period weekDaySpans(Moment moment) {
    const Date monday = mondayOf(dateOf(moment));
    Period week;
    week.reserve(7);
    // Seven spans, Monday to Sunday.
    for (int i = 0; i < 7; ++i) week.push_back(daySpan(addDays(monday, i)));
    return week;
}

Period monthDaySpans(Moment moment) {
    const Date date = dateOf(moment);
    const std::chrono::year_month_day_last last{date.year() / date.month() / std::chrono::last};
    Period days;
    // One span for each day of the month, 28 to 31, taken from the month's last day.
    days.reserve(static_cast<unsigned>(last.day()));
    for (unsigned day = 1; day <= static_cast<unsigned>(last.day()); ++day)
        days.push_back(daySpan(Date{date.year(), date.month(), std::chrono::day(day)}));
    return days;
}

std::vector<std::string> monthNamesOfYear() {
    std::vector<std::string> names;
    names.reserve(std::size(kMonthNames));
    for (const char* name : kMonthNames) names.push_back(platform::translate("tolvane::model::calendar", name));
    return names;
}

std::optional<Moment> monthOfYear(int index, int year) {
    // An index outside 0 … 11 gives nothing.
    if (index < 0 || index > 11) return std::nullopt;
    return clockInstant(Date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(index + 1)),
                             std::chrono::day(1)},
                        7 * 60);
}

std::vector<Date> weeksOfYear(int year) {
    const std::chrono::year y(year);
    const Date last{y, std::chrono::December, std::chrono::day(31)};
    std::vector<Date> weeks;
    // Starts at the Monday on or before 1 January and steps a week at a time while that Monday is
    // no later than 31 December.
    for (Date monday = mondayOf(Date{y, std::chrono::January, std::chrono::day(1)});
         std::chrono::sys_days(monday) <= std::chrono::sys_days(last); monday = addDays(monday, 7))
        weeks.push_back(monday);
    return weeks;
}

std::string weekName(Date monday) {
    // The Sunday, six days on, may fall in the next month or year; only its month and day are
    // shown.
    const Date sunday = addDays(monday, 6);
    std::string label;
    const auto monthAndDay = [&label](Date date) {
        appendNumber(label, static_cast<int>(static_cast<unsigned>(date.month())), 2);
        label += '.';
        appendNumber(label, static_cast<int>(static_cast<unsigned>(date.day())), 2);
    };
    monthAndDay(monday);
    label += '-';
    monthAndDay(sunday);
    return label;
}

}  // namespace tolvane::model::calendar
