#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Types.h"

// Calendar arithmetic and the date texts the program shows, all in the local
// time zone of the process (TZ) and the Gregorian calendar. Timestamps are the
// decimal text of whole seconds since 1970; a text that cannot be read gives "0".
//
// Date patterns understand yyyy, MM, M, dd, d, HH, H, mm, ss; every other
// character stands for itself. Reading is lenient the way people type: a
// number field takes one digit or more, and a blank matches a run of blanks.
namespace tolvane::model::calendar {

inline constexpr std::string_view kFullTextPattern = "yyyy年MM月dd HH:mm";
inline constexpr std::string_view kDateTextPattern = "yyyy年MM月dd";
inline constexpr std::string_view kIsoDatePattern = "yyyy-MM-dd";

Moment now();

// The leading integer of a text, 0 when there is none: how stored timestamps become numbers.
long long timestampValue(std::string_view text);

std::string formatMoment(Moment moment, std::string_view pattern);
std::optional<Moment> parseMoment(std::string_view text, std::string_view pattern);

// Timestamp of a time of day ("7:00", "23:59") on the calendar day of a moment.
std::string stampAt(std::string_view timeText, Moment day);
// Timestamp of a full text "yyyy年MM月dd HH:mm".
std::string stampOfFullText(std::string_view fullText);
std::string fullTextOfStamp(std::string_view timestamp);
// The moment of a timestamp, cut to the whole minute.
std::optional<Moment> momentOf(std::string_view timestamp);
// The slot-edge time shown for a timestamp: "7:30", and "24:00" for 23:59.
std::string edgeTextOfStamp(std::string_view timestamp);
// Characters (not bytes) from position `from` up to but not including `to`.
std::string charactersBetween(std::size_t from, std::size_t to, std::string_view text);

// Seconds from the beginning of a's day to the beginning of b's day.
long long secondsBetweenDays(Moment a, Moment b);
// 1 = Sunday ... 7 = Saturday; anything else gives "".
std::string weekdayName(int weekday);
// "今天,周日", "明天,周一" or "(周二)" for an ISO date text, relative to now.
std::string relativeDayText(std::string_view isoDate);
std::string relativeDayText(std::string_view isoDate, Moment now);
// A pattern filled with the parts of a moment's date, in the language in use:
// %1 the year, %2 the month and %3 the day with two digits, %4 the day's
// number, %5 the month's short name ("May"), %6 the weekday's name.
std::string writtenDate(Moment moment, std::string_view pattern);
// The month, day and weekday, as a grid's column heading: "05-04 周一", "Mon 4 May".
std::string dayOfWeekText(Moment moment);

// The span of a moment's day, and the periods of its week and of its month.
DaySpan daySpan(Moment day);
Period weekDaySpans(Moment moment);
Period monthDaySpans(Moment moment);

std::vector<std::string> monthNamesOfYear();
std::optional<Moment> monthOfYear(int index);
std::optional<Moment> monthOfYear(int index, Moment now);
std::vector<Moment> weekStartsOfYear();
std::vector<Moment> weekStartsOfYear(Moment now);
std::string weekName(int row, Moment moment);

// The same calendar day at 00:00:00.
Moment startOfDay(Moment moment);
// The weekday number (1 = Sunday) of a moment's day.
int weekdayOf(Moment moment);
// The calendar day `days` days after (or before) a moment's day, at the same clock time where it exists.
Moment addDays(Moment moment, int days);

}  // namespace tolvane::model::calendar
