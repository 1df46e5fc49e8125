#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Types.h"

// Calendar arithmetic and the date texts the program shows, all in the local
// time zone of the process (TZ) and the Gregorian calendar. An instant is a
// Moment; text appears only where a person reads or types a date.
//
// Date patterns understand yyyy, MM, M, dd, d, HH, H, mm, ss; every other
// character stands for itself. Reading is lenient the way people type: a
// number field takes one digit or more, and a blank matches a run of blanks.
namespace tolvane::model::calendar {

inline constexpr std::string_view kFullTextPattern = "yyyy年MM月dd HH:mm";
inline constexpr std::string_view kDateTextPattern = "yyyy年MM月dd";
inline constexpr std::string_view kIsoDatePattern = "yyyy-MM-dd";

// The current instant; TOLVANE_NOW ("2026-05-04T09:10:00+08:00") pins it, for tests.
Moment now();

std::string formatMoment(Moment moment, std::string_view pattern);
std::optional<Moment> parseMoment(std::string_view text, std::string_view pattern);

// The local calendar day a moment falls on.
Date dateOf(Moment moment);
// The first instant at which the local clock reads `minuteOfDay` (0 … 1439)
// of `date`, or a later time: the instant of that clock time; where the
// clocks go back and show it twice, the first of the two; where they skip
// it, the instant they skip to. So clock times in order give instants in
// order, and no two slots of a day ever overlap or run backwards.
Moment clockInstant(Date date, int minuteOfDay);
// Noon of a date: a moment of that day clear of any daylight-saving change.
Moment noonOf(Date date);

// The slot-edge time shown for an instant: "7:30", and "24:00" for 23:59.
std::string edgeTextOf(Moment instant);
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

// The span of a day, and the periods of a moment's week and of its month.
DaySpan daySpan(Date date);
DaySpan daySpan(Moment day);
Period weekDaySpans(Moment moment);
Period monthDaySpans(Moment moment);

// The twelve month names, January first.
std::vector<std::string> monthNamesOfYear();
// 7:00 on the first day of month `index` (0 = January) of a year; nothing for
// an index outside 0 … 11.
std::optional<Moment> monthOfYear(int index, int year);
// The Monday of every week (Monday to Sunday) that has a day in the year, in
// order: 53 or 54 weeks, the first and last shared with the years beside it.
std::vector<Date> weeksOfYear(int year);
// A week's label from its Monday: the month and day of the Monday and of the
// Sunday, "04.28-05.04".
std::string weekName(Date monday);
// The Monday of the week a date lies in.
Date mondayOf(Date date);

// The same calendar day at its first instant.
Moment startOfDay(Moment moment);
// The weekday number (1 = Sunday) of a moment's day.
int weekdayOf(Moment moment);
// The calendar day `days` days after (or before) a moment's day, at the same clock time where it exists.
Moment addDays(Moment moment, int days);
// The date `days` days after (or before) a date.
Date addDays(Date date, int days);

}  // namespace tolvane::model::calendar
