#include "model/Calendar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <iterator>

#include "platform/Translation.h"

namespace tolvane::model::calendar {

namespace {

constexpr const char* kWeekdayNames[] = {TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周日"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周一"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周二"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周三"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周四"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周五"),
                                         TOLVANE_TRANSLATE_NOOP("tolvane::model::calendar", "周六")};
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
    const std::time_t t = moment.time_since_epoch().count();
    std::tm parts{};
    ::localtime_r(&t, &parts);
    return parts;
}

// The moment of a local calendar date and clock time. Out-of-range fields
// roll over (day 0 is the last day of the previous month); a clock time that
// a daylight-saving change skips moves forward as the local clock does.
Moment localMoment(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return Moment(std::chrono::seconds(std::mktime(&parts)));
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return isLeapYear(year) ? 29 : 28;
    default: return 0;
    }
}

// Length in bytes of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

bool isFieldLetter(char c) { return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's'; }

// Walks a pattern: calls onField(letter, width) for each run of a field letter
// and onLiteral(bytes) for each other character.
template <typename Field, typename Literal>
bool walkPattern(std::string_view pattern, Field onField, Literal onLiteral) {
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (isFieldLetter(pattern[i])) {
            std::size_t j = i;
            while (j < pattern.size() && pattern[j] == pattern[i]) ++j;
            if (!onField(pattern[i], static_cast<int>(j - i))) return false;
            i = j;
        } else {
            const std::size_t length =
                std::min(sequenceLength(static_cast<unsigned char>(pattern[i])), pattern.size() - i);
            if (!onLiteral(pattern.substr(i, length))) return false;
            i += length;
        }
    }
    return true;
}

void appendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

}  // namespace

long long timestampValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long long value = 0;
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return value;
}

Moment now() { return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()); }

std::string formatMoment(Moment moment, std::string_view pattern) {
    const std::tm parts = localParts(moment);
    std::string out;
    out.reserve(pattern.size() + 8);
    walkPattern(
        pattern,
        [&](char letter, int width) {
            switch (letter) {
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
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::size_t at = 0;
    const bool matched = walkPattern(
        pattern,
        [&](char letter, int width) {
            const std::size_t most = letter == 'y' ? std::max(width, 4) : std::max(width, 2);
            std::size_t end = at;
            while (end < text.size() && end - at < most && text[end] >= '0' && text[end] <= '9') ++end;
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
            if (literal == " ") {
                if (at >= text.size() || text[at] != ' ') return false;
                while (at < text.size() && text[at] == ' ') ++at;
                return true;
            }
            if (text.substr(at, literal.size()) != literal) return false;
            at += literal.size();
            return true;
        });
    if (!matched || at != text.size()) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return localMoment(year, month, day, hour, minute, second);
}

namespace {

std::string timestampText(std::optional<Moment> moment) {
    if (!moment) return "0";
    // Whole seconds, 64 bits wide: a 32-bit value would wrap in 2038 and corrupt every later record.
    return std::to_string(moment->time_since_epoch().count());
}

}  // namespace

std::string stampAt(std::string_view timeText, Moment day) {
    std::string full = formatMoment(day, kDateTextPattern);
    full += ' ';
    full += timeText;
    return timestampText(parseMoment(full, kFullTextPattern));
}

std::string stampOfFullText(std::string_view fullText) {
    return timestampText(parseMoment(fullText, kFullTextPattern));
}

std::string fullTextOfStamp(std::string_view timestamp) {
    return formatMoment(Moment(std::chrono::seconds(timestampValue(timestamp))), kFullTextPattern);
}

std::optional<Moment> momentOf(std::string_view timestamp) {
    return parseMoment(fullTextOfStamp(timestamp), kFullTextPattern);
}

std::string edgeTextOfStamp(std::string_view timestamp) {
    std::string time = charactersBetween(11, std::string::npos, fullTextOfStamp(timestamp));
    if (!time.empty() && time.front() == '0') return time.substr(1);
    if (time == "23:59") return "24:00";
    return time;
}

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
    if (begin >= end) return {};
    return std::string(text.substr(begin, std::min(end, text.size()) - begin));
}

Moment startOfDay(Moment moment) {
    const std::tm parts = localParts(moment);
    return localMoment(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

long long secondsBetweenDays(Moment a, Moment b) { return (startOfDay(b) - startOfDay(a)).count(); }

std::string weekdayName(int weekday) {
    if (weekday < 1 || weekday > 7) return {};
    return platform::translate("tolvane::model::calendar", kWeekdayNames[weekday - 1]);
}

int weekdayOf(Moment moment) { return localParts(moment).tm_wday + 1; }

std::string relativeDayText(std::string_view isoDate) { return relativeDayText(isoDate, now()); }

std::string relativeDayText(std::string_view isoDate, Moment reference) {
    const auto moment = parseMoment(isoDate, kIsoDatePattern);
    if (!moment) return "()";
    // Whole days between the two calendar days; a day of 23 or 25 hours still rounds to one.
    const float days = static_cast<float>(static_cast<double>(secondsBetweenDays(reference, *moment)) / 3600 / 24);
    const long d = std::lrint(days);
    const std::string name = weekdayName(weekdayOf(*moment));
    if (d == 0) return platform::translate("tolvane::model::calendar", "今天,") + name;
    if (d == 1 || d == 2) return platform::translate("tolvane::model::calendar", "明天,") + name;
    return "(" + name + ")";
}

std::string writtenDate(Moment moment, std::string_view pattern) {
    const std::tm parts = localParts(moment);
    const auto padded = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    const int month = std::clamp(parts.tm_mon, 0, 11);
    return platform::withArguments(
        pattern,
        {std::to_string(parts.tm_year + 1900), padded(month + 1), padded(parts.tm_mday), std::to_string(parts.tm_mday),
         platform::translate("tolvane::model::calendar", kShortMonthNames[month]), weekdayName(parts.tm_wday + 1)});
}

std::string dayOfWeekText(Moment moment) {
    return writtenDate(moment, platform::translate("tolvane::model::calendar", "%2-%3 %6"));
}

Moment addDays(Moment moment, int days) {
    const std::tm parts = localParts(moment);
    return localMoment(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday + days, parts.tm_hour, parts.tm_min,
                       parts.tm_sec);
}

DaySpan daySpan(Moment day) {
    const std::string date = formatMoment(day, kDateTextPattern);
    return {.start = stampOfFullText(date + " 7:00"), .end = stampOfFullText(date + " 23:59")};
}

Period weekDaySpans(Moment moment) {
    const int w = weekdayOf(moment);
    const int toMonday = w == 1 ? -6 : 2 - w;
    // Noon keeps the day arithmetic clear of daylight-saving edges.
    const std::tm parts = localParts(moment);
    Period week;
    week.reserve(7);
    for (int i = 0; i < 7; ++i)
        week.push_back(daySpan(localMoment(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday + toMonday + i, 12)));
    return week;
}

Period monthDaySpans(Moment moment) {
    const std::tm parts = localParts(moment);
    const int year = parts.tm_year + 1900, month = parts.tm_mon + 1;
    const int n = daysInMonth(year, month);
    Period days;
    days.reserve(static_cast<std::size_t>(n));
    for (int day = 1; day <= n; ++day) days.push_back(daySpan(localMoment(year, month, day, 12)));
    return days;
}

std::vector<std::string> monthNamesOfYear() {
    std::vector<std::string> names;
    names.reserve(std::size(kMonthNames));
    for (const char* name : kMonthNames) names.push_back(platform::translate("tolvane::model::calendar", name));
    return names;
}

std::optional<Moment> monthOfYear(int index) { return monthOfYear(index, now()); }

std::optional<Moment> monthOfYear(int index, Moment reference) {
    if (index < 0 || index > 11) return std::nullopt;
    std::string text = charactersBetween(0, 5, formatMoment(reference, kFullTextPattern));
    if (index + 1 < 10) text += '0';
    text += std::to_string(index + 1) + "月01 7:00";
    return parseMoment(text, kFullTextPattern);
}

std::vector<Moment> weekStartsOfYear() { return weekStartsOfYear(now()); }

std::vector<Moment> weekStartsOfYear(Moment reference) {
    const std::string text = charactersBetween(0, 5, formatMoment(reference, kFullTextPattern)) + "01月01 00:00";
    const Moment first = parseMoment(text, kFullTextPattern).value_or(Moment{});
    std::vector<Moment> weeks;
    weeks.reserve(52);
    for (int k = 0; k < 52; ++k) weeks.push_back(first + std::chrono::seconds(604800LL * k));
    return weeks;
}

std::string weekName(int /*row*/, Moment moment) {
    const Period week = weekDaySpans(moment);
    const std::string a = charactersBetween(5, 10, fullTextOfStamp(week.front().start));
    const std::string b = charactersBetween(5, 10, fullTextOfStamp(week.back().end));
    std::string label = a + "-" + b;
    const std::string month = "月";
    for (std::size_t at = label.find(month); at != std::string::npos; at = label.find(month, at))
        label.replace(at, month.size(), ".");
    return label;
}

}  // namespace tolvane::model::calendar
