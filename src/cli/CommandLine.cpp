/*
 * The tolvane command line. run hands the argument words to dispatch, which takes the first word
 * as the command ("day" when there is none) and reads the rest with Arguments, given that
 * command's own options and flags. Handlers check and parse dates, months, slot edges and times
 * strictly, throwing UsageError while they read their arguments; dispatch turns that into a
 * message and kUsage. Handlers then use the shared EventStore instance and the model, and print
 * text or, with --json, JSON, colouring categories only on a terminal. run turns a StoreError into
 * kRefused and checks the output stream once at the end, so a lost write is reported once.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "cli/Output.h"
#include "cli/SyncCommand.h"
#include "model/Calendar.h"
#include "model/CategoryNames.h"
#include "model/ChartFile.h"
#include "model/EventExport.h"
#include "model/EventImport.h"
#include "model/EventRecorder.h"
#include "model/EventRemoval.h"
#include "model/EventStore.h"
#include "model/GoalBook.h"
#include "model/RunningRecord.h"
#include "model/SlotEdge.h"
#include "model/Slots.h"
#include "model/StoreError.h"
#include "model/TimeRecord.h"
#include "model/TimeReport.h"
#include "platform/ByteSource.h"
#include "platform/Preferences.h"
#include "platform/ReadAhead.h"
#include "platform/Translation.h"

namespace tolvane::cli::CommandLine {

namespace cal = model::calendar;
namespace categoryNames = model::categoryNames;
using model::EventStore;
using model::GoalState;
using model::Moment;
using model::SlotRow;
using platform::Value;
using platform::ValueArray;
using platform::ValueMap;
using platform::withArguments;

namespace {

// Thrown for a command line that does not say anything we can do; nothing has been written yet.
struct UsageError {
    // Already translated text; dispatch puts "tolvane: " and the help hint around it and escapes
    // it with Output::visible before printing.
    std::string message;
};

// The arguments of one command: positional words, --flags and --options with a value.
class Arguments {
public:
    // Words are read in order. --json and --no-color work for every command; "--X" whose X is
    // among `flags` becomes a flag; any other "--X" must be among `options` and takes the next
    // word as its value; everything else is positional, including "-" and a bare "--", which is
    // too short to be an option.
    Arguments(std::vector<std::string>::const_iterator begin, std::vector<std::string>::const_iterator end,
              std::initializer_list<std::string_view> options, std::initializer_list<std::string_view> flags = {}) {
        for (auto it = begin; it != end; ++it) {
            const std::string& word = *it;
            // --json and --no-color are tested first, so no command's flag or option can take
            // either name.
            if (word == "--json") {
                json_ = true;
            } else if (word == "--no-color") {
                noColor_ = true;
            } else if (word.rfind("--", 0) == 0 &&
                       std::find(flags.begin(), flags.end(), std::string_view(word).substr(2)) != flags.end()) {
                flags_.push_back(word.substr(2));
            } else if (word.rfind("--", 0) == 0 && word.size() > 2) {
                const std::string name = word.substr(2);
                // A name this command does not list is refused: `day --from 2024-01-01` gives
                // "unknown option --from".
                if (std::find(options.begin(), options.end(), name) == options.end())
                    throw UsageError{
                        withArguments(platform::translate("tolvane::cli::CommandLine", "unknown option %1"), {word})};
                // The value is whatever word comes next, even one beginning with "--": in `export
                // --format --json` the format is "--json", and JSON output stays off.
                if (++it == end)
                    throw UsageError{withArguments(
                        platform::translate("tolvane::cli::CommandLine", "option %1 needs a value"), {word})};
                // A repeated option keeps its last value: `--actor A --actor B` leaves "B".
                options_[name] = *it;
            } else {
                positional_.push_back(word);
            }
        }
    }

    bool json() const { return json_; }
    // Categories in their colours: only for a person at a terminal, never in JSON.
    bool paints(const std::ostream& out) const { return !json_ && !noColor_ && Output::paintsOn(out); }
    bool flag(std::string_view name) const { return std::find(flags_.begin(), flags_.end(), name) != flags_.end(); }
    // Tells an absent option from one given an empty value; option() returns empty text for both.
    bool hasOption(const std::string& name) const { return options_.count(name) != 0; }
    std::size_t count() const { return positional_.size(); }
    // at() throws std::out_of_range on a bad index; handlers call expect or test count() before
    // they index.
    const std::string& operator[](std::size_t i) const { return positional_.at(i); }
    std::string option(const std::string& name) const {
        auto it = options_.find(name);
        return it == options_.end() ? std::string() : it->second;
    }
    // Both bounds are inclusive. With too many words the first extra one, at index `most`, is
    // named: `day 2024-01-01 x` under expect(0, 1) reports 'x'.
    void expect(std::size_t least, std::size_t most) const {
        if (positional_.size() < least)
            throw UsageError{platform::translate("tolvane::cli::CommandLine", "missing arguments")};
        if (positional_.size() > most)
            throw UsageError{withArguments(platform::translate("tolvane::cli::CommandLine", "unexpected argument '%1'"),
                                           {positional_[most]})};
    }

private:
    bool json_ = false;
    bool noColor_ = false;
    std::vector<std::string> flags_;
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
};

// Digits and dashes exactly where "yyyy-MM-dd" (or "yyyy-MM") has them.
bool hasShape(std::string_view text, std::string_view shape) {
    // Any character of `shape` other than '-' stands for one ASCII digit, so "2024-03-05" fits
    // "dddd-dd-dd" while "2024-3-5" fails at once on its length.
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (shape[i] == '-' ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
    return true;
}

// Noon of the named day: any moment of the day would do, noon keeps clear of daylight-saving edges.
// Strict: the calendar's reading is lenient the way people type, a command line is not.
Moment parseDay(const std::string& text) {
    // Three checks together: the calendar must read the text, the text must have the exact digit
    // shape, and formatting the result back must give the same text, so a date the calendar reads
    // but would write differently is refused.
    auto moment = cal::parseMoment(text + " 12:00", "yyyy-MM-dd HH:mm");
    if (!moment || !hasShape(text, "dddd-dd-dd") || cal::formatMoment(*moment, cal::kIsoDatePattern) != text)
        throw UsageError{
            withArguments(platform::translate("tolvane::cli::CommandLine", "'%1' is not a date (yyyy-MM-dd)"), {text})};
    return *moment;
}

// The first day of the named month at noon, checked the same three ways as parseDay but against
// "yyyy-MM".
Moment parseMonth(const std::string& text) {
    // The text "2024-03" becomes "2024-03-01 12:00" before it is read, so only the day-1 form has
    // to be valid.
    auto moment = cal::parseMoment(text + "-01 12:00", "yyyy-MM-dd HH:mm");
    if (!moment || !hasShape(text, "dddd-dd") || cal::formatMoment(*moment, "yyyy-MM") != text)
        throw UsageError{
            withArguments(platform::translate("tolvane::cli::CommandLine", "'%1' is not a month (yyyy-MM)"), {text})};
    return *moment;
}

// Today's date is written out and read back through parseDay, so "today" gets its noon exactly as
// a typed date would.
Moment todayNoon() { return parseDay(cal::formatMoment(cal::now(), cal::kIsoDatePattern)); }

// Accepts whatever SlotEdge::fromText accepts and refuses the rest as a usage error, before any
// store work.
model::SlotEdge parseEdge(const std::string& text) {
    const auto edge = model::SlotEdge::fromText(text);
    if (!edge)
        throw UsageError{withArguments(
            platform::translate("tolvane::cli::CommandLine", "'%1' is no slot boundary (7:00, 7:30, … 24:00)"),
            {text})};
    return *edge;
}

// A date shown as "yyyy-MM-dd" through its noon, the same instant parseDay would give for that
// text.
std::string isoDate(model::Date date) { return cal::formatMoment(cal::noonOf(date), cal::kIsoDatePattern); }

// Timestamps in JSON are the decimal text of their seconds, as the store holds them.
Value stampJson(Moment moment) { return Value(std::to_string(moment.time_since_epoch().count())); }

// The store must open before anything is read or written; say so plainly when it does not.
bool storeOpens(EventStore& store, std::ostream& err) {
    // When the store did not open, the message is built from the Unavailable kind, the database
    // path and the open error, escaped for the terminal, and the caller returns kRefused.
    if (store.isAvailable()) return true;
    err << "tolvane: "
        << Output::visible(
               describe(model::StoreError::Kind::Unavailable, EventStore::databasePath(), store.openError()))
        << '\n';
    return false;
}

// As storeOpens, for what shows slots: those of a running record are filled up to now first.
bool storeOpensUpToDate(EventStore& store, std::ostream& err) {
    // bringUpToDate is called only once the store has opened, and writes before anything is read,
    // so the day, week, month, export and report commands see a running record's slots filled up
    // to now.
    if (!storeOpens(store, err)) return false;
    model::RunningRecord::bringUpToDate(store, platform::Preferences::standard(), cal::now());
    return true;
}

// Slot i runs from edge i to edge i + 1, so the text is the two edges' own texts joined by " - ".
std::string slotRange(int slot) { return model::SlotEdge(slot).text() + " - " + model::SlotEdge(slot + 1).text(); }

// Events and goals print under the store's column names, in alphabetical order:
// what scripts reading this output have always been given.
void addEventJson(ValueMap& entry, const model::Event& event) {
    // Model fields go out under the store's column names: people as "actor", place as "location",
    // lastModified as "lastmodify".
    entry.set("actor", Value(event.people));
    entry.set("category", Value(std::string(event.category.storedName())));
    entry.set("description", Value(event.description));
    entry.set("end", stampJson(event.end));
    entry.set("eventId", Value(event.id));
    entry.set("lastmodify", Value(event.lastModified));
    entry.set("location", Value(event.place));
    entry.set("name", Value(event.name));
    entry.set("start", stampJson(event.start));
}

Value goalJson(const model::Goal& goal) {
    // "isAchieve" is the text "1" or "0", not a JSON boolean; any state other than Achieved gives
    // "0".
    return Value(ValueMap{{"achieveTime", Value(goal.deadline)},
                          {"goalId", Value(goal.id)},
                          {"goalTitle", Value(goal.title)},
                          {"isAchieve", Value(goal.state == GoalState::Achieved ? "1" : "0")}});
}

// A slot's number and time range, then its event, or only its start and end when it is free.
Value slotJson(const SlotRow& row, int slot) {
    // A slot that holds an event carries every event key; a free slot carries only the start and
    // end stamps of its row.
    ValueMap entry{{"slot", Value(slot)}, {"time", Value(slotRange(slot))}};
    if (row.event) {
        addEventJson(entry, *row.event);
    } else {
        entry.set("end", stampJson(row.end));
        entry.set("start", stampJson(row.start));
    }
    return Value(std::move(entry));
}

Value dayJson(model::Date date, std::span<const SlotRow> rows) {
    ValueArray slots;
    // The slot numbers are the rows' positions, starting at 0, and match the times slotRange
    // gives.
    for (std::size_t i = 0; i < rows.size(); ++i) slots.push_back(slotJson(rows[i], static_cast<int>(i)));
    return Value(ValueMap{{"date", Value(isoDate(date))}, {"slots", Value(std::move(slots))}});
}

// The column of category names: as wide as the widest name of the language in use
// needs, and never narrower than `least` (the column of the Chinese names).
int categoryColumn(int least) {
    // The widest shown name plus two spaces of gap, unless `least` is larger: with least 10 a
    // widest name of 8 gives 10, one of 11 gives 13.
    int widest = 0;
    for (const model::Category::Kind kind : model::Category::kMenuOrder)
        widest = std::max(widest, Output::displayWidth(categoryNames::shown(kind)));
    return std::max(least, widest + 2);
}

// A slot shows as free unless it holds an event with a category.
model::Category categoryOf(const SlotRow& row) { return row.event ? row.event->category : model::Category(); }

// The colour a category's text takes, when the output is painted at all; a
// category that is none of the five stays plain.
std::optional<std::uint32_t> colourOf(const model::Category& category, bool paints) {
    // A category outside the known ones gets no colour even on a painted terminal.
    if (!paints || !category.isKnown()) return std::nullopt;
    return category.color();
}

// What export, import, delete and report tell a person; kept together for translation.
namespace says {
// The reason may repeat what the file holds (a time, a category, a tag): it
// reaches the terminal with its control characters escaped.
std::string importRefused(const std::string& file, const std::string& reason) {
    // Both the file name and the reason pass through Output::visible before they are put into the
    // translated text.
    return "tolvane: " +
           withArguments(platform::translate("tolvane::cli::CommandLine", "%1: %2"),
                         {Output::visible(file), Output::visible(reason)}) +
           "\n" + platform::translate("tolvane::cli::CommandLine", "nothing was imported") + "\n";
}
// strerror turns the saved error number into the system's own words for it.
std::string unreadable(const std::string& file, int error) {
    return "tolvane: " +
           withArguments(platform::translate("tolvane::cli::CommandLine", "%1 could not be read (%2)"),
                         {Output::visible(file), std::strerror(error)}) +
           "\n";
}
std::string tooLarge(const std::string& file) {
    return "tolvane: " +
           withArguments(
               platform::translate("tolvane::cli::CommandLine", "%1 is larger than 1 GiB; nothing was imported"),
               {Output::visible(file)}) +
           "\n";
}
// The whole sentence is chosen by count, not only its noun, so a translation can word the singular
// and the plural apart.
std::string repaired(std::size_t texts) {
    const std::string said =
        texts == 1 ? platform::translate("tolvane::cli::CommandLine",
                                         "%1 text was not UTF-8 and was written with U+FFFD in its place")
                   : platform::translate("tolvane::cli::CommandLine",
                                         "%1 texts were not UTF-8 and were written with U+FFFD in their place");
    return "tolvane: " + withArguments(said, {std::to_string(texts)}) + "\n";
}
// Records whose start is no slot boundary here (a file from another time
// zone) are kept, but no day of this zone shows them: that is said.
std::string keptAtOwnTimes(int count) {
    // Empty for zero, so imported() adds no line when every record found its slots.
    if (count == 0) return {};
    const std::string said =
        count == 1
            ? platform::translate("tolvane::cli::CommandLine",
                                  "%1 record starts at no slot boundary of this time zone: it was kept at the "
                                  "times the file names, and no day shows it here")
            : platform::translate("tolvane::cli::CommandLine",
                                  "%1 records start at no slot boundary of this time zone: they were kept at the "
                                  "times the file names, and no day shows them here");
    return withArguments(said, {std::to_string(count)}) + "\n";
}
// "skipped" is the sum of its two parts: 3 already recorded and 2 outside the slots print as "5
// skipped (3 already recorded, 2 outside the day's slots)".
std::string imported(const model::EventImport::Summary& s) {
    return withArguments(
               platform::translate(
                   "tolvane::cli::CommandLine",
                   "imported: %1 added, %2 updated, %3 skipped (%4 already recorded, %5 outside the day's slots)"),
               {std::to_string(s.added), std::to_string(s.updated), std::to_string(s.alreadyRecorded + s.outsideSlots),
                std::to_string(s.alreadyRecorded), std::to_string(s.outsideSlots)}) +
           "\n" + keptAtOwnTimes(s.keptAtOwnTimes);
}
// All three texts get the same four arguments; the zero text simply does not use %1.
std::string removed(int count, const std::string& date, const std::string& from, const std::string& to) {
    const std::string said =
        count == 0   ? platform::translate("tolvane::cli::CommandLine", "nothing to remove: %2 %3 - %4 holds no record")
        : count == 1 ? platform::translate("tolvane::cli::CommandLine", "removed %1 record of %2 %3 - %4")
                     : platform::translate("tolvane::cli::CommandLine", "removed %1 records of %2 %3 - %4");
    return withArguments(said, {std::to_string(count), date, from, to}) + "\n";
}
// These four texts label cells and lines in the day list, the grids and the report; what translate
// returns for them is printed as it comes.
std::string skipped() { return platform::translate("tolvane::cli::CommandLine", "(时钟跳过)"); }
std::string recorded() { return platform::translate("tolvane::cli::CommandLine", "已记录"); }
std::string free() { return platform::translate("tolvane::cli::CommandLine", "暂无状态"); }
std::string total() { return platform::translate("tolvane::cli::CommandLine", "合计"); }
}  // namespace says

// Identifiers are texts; they order by the number they begin with.
long long idOrder(std::string_view id) {
    // from_chars reads the leading digits and stops: "12a" gives 12. With no leading digits, or a
    // number too large, value stays 0, so such ids sort first. "10" orders after "9", unlike text
    // order.
    long long value = 0;
    std::from_chars(id.data(), id.data() + id.size(), value);
    return value;
}

// The day's slots, one line each, or the day as JSON; writes the chart's shares as a side effect.
int dayCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    args.expect(0, 1);
    // Any day is handled as its noon, the moment both parseDay and todayNoon return.
    const Moment day = args.count() ? parseDay(args[0]) : todayNoon();
    EventStore& store = EventStore::instance();
    if (!storeOpensUpToDate(store, err)) return kRefused;
    const std::vector<SlotRow> rows = model::TimeRecord::loadDay(store, day);
    // The chart shows the period loaded last: from now on, this day.
    model::ChartFile::writeShares(rows);
    if (args.json()) {
        Output::writeJson(out, dayJson(cal::dateOf(day), rows));
        out << '\n';
        return kOk;
    }
    // The heading is the ISO date and the calendar's relative text for it.
    const std::string iso = cal::formatMoment(day, cal::kIsoDatePattern);
    out << iso << ' ' << cal::relativeDayText(iso) << '\n';
    const bool paints = args.paints(out);
    // rows[i] is slot i, which lets slotRange(i) name each line's times.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SlotRow& row = rows[i];
        const model::Category category = categoryOf(row);
        out << Output::fit(slotRange(static_cast<int>(i)), 15);
        // A row without time is shown as skipped before its category is looked at.
        if (!row.hasTime()) {
            out << says::skipped() << '\n';
        } else if (category.isNone()) {
            out << says::free() << '\n';
        } else {
            const std::string shown = categoryNames::shown(category);
            const auto colour = colourOf(category, paints);
            // The event's name fills 24 columns and the category follows, painted in its colour or
            // escaped as plain text.
            out << Output::fit(row.event->name, 24)
                << (colour ? Output::painted(shown, *colour) : Output::visible(shown)) << '\n';
        }
    }
    return kOk;
}

// Prints a week or month grid: one line per slot, one column per day.
void printGrid(const model::Period& period, const model::TimeRecord::PeriodGrid& grid, bool names, bool paints,
               std::ostream& out) {
    // A week heads its columns with day names and gives them 12 columns; a month heads them with
    // the day of the month, "05" from "2024-03-05", in 3 columns.
    const int width = names ? 12 : 3;
    out << Output::fit("", 14);
    for (const model::DaySpan& day : period)
        out << Output::fit(names ? cal::dayOfWeekText(cal::noonOf(day.date)) : isoDate(day.date).substr(8), width);
    out << '\n';
    for (int slot = 0; slot < model::slots::kSlotCount; ++slot) {
        std::string line = Output::fit(slotRange(slot), 14);
        for (std::size_t d = 0; d < grid.dayCount(); ++d) {
            const SlotRow& row = grid.entry(static_cast<std::size_t>(slot), d);
            const model::Category category = categoryOf(row);
            // "·" marks a free slot, "-" one without time; an event puts its name in a week, its
            // category mark in a month, or "?" for a category outside the known ones.
            std::string cell = row.hasTime() ? "·" : "-";
            if (!category.isNone())
                cell = names ? row.event->name : category.isKnown() ? categoryNames::mark(category) : "?";
            line += Output::fit(cell, width, colourOf(category, paints));
        }
        // Trailing padding is cut, so a row of free cells ends with its last mark and not with
        // spaces.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    }
}

// A grid of a week (its days named) or of a month (its days numbered).
enum class GridPeriod { Week, Month };

// A week or a month as a grid or JSON; like day, it fills a running record up to now first and
// writes the chart's shares.
int periodCommand(const Arguments& args, GridPeriod kind, std::ostream& out, std::ostream& err) {
    const bool week = kind == GridPeriod::Week;
    args.expect(0, 1);
    Moment reference = todayNoon();
    // A week takes any day in it and a month takes "yyyy-MM"; with no word, today's week or month
    // is shown.
    if (args.count()) reference = week ? parseDay(args[0]) : parseMonth(args[0]);
    EventStore& store = EventStore::instance();
    if (!storeOpensUpToDate(store, err)) return kRefused;
    // The period's days come from the calendar: Monday to Sunday for a week, every day of the
    // month for a month.
    const model::Period period = week ? cal::weekDaySpans(reference) : cal::monthDaySpans(reference);
    const auto grid = model::TimeRecord::loadPeriod(store, period);
    // The chart shows the period loaded last: from now on, this one.
    model::ChartFile::writeShares(grid.flat());
    if (args.json()) {
        ValueArray days;
        // grid.column(d) is day d's slots and period[d] its date; both are indexed alike.
        for (std::size_t d = 0; d < grid.dayCount(); ++d) days.push_back(dayJson(period[d].date, grid.column(d)));
        Output::writeJson(
            out, Value(ValueMap{{week ? "week" : "month", Value(week ? cal::weekName(period.front().date)
                                                                     : cal::formatMoment(reference, "yyyy-MM"))},
                                {"days", Value(std::move(days))}}));
        out << '\n';
        return kOk;
    }
    printGrid(period, grid, week, args.paints(out), out);
    // Only a month gets a legend; a week's cells carry the events' names, which need none.
    if (!week) {
        // The marks in the order of the chart.
        for (const model::Category::Kind kind : model::Category::kChartOrder)
            out << categoryNames::mark(kind) << ' ' << categoryNames::shown(kind) << "  ";
        out << "· " << says::free() << '\n';
    }
    return kOk;
}

// Reads the shares that day, week or month wrote last; opens no store.
int statsCommand(const Arguments& args, std::ostream& out) {
    args.expect(0, 0);
    const auto shares = model::ChartFile::readShares();
    if (args.json()) {
        ValueArray entries;
        // Share i belongs to kChartOrder[i]; JSON names each share by its category's stored name.
        for (std::size_t i = 0; i < shares.size(); ++i)
            entries.push_back(
                Value(ValueMap{{"category", Value(std::string(storedNameOf(model::Category::kChartOrder[i])))},
                               {"value", Value(shares[i])}}));
        Output::writeJson(out, Value(ValueMap{{"data", Value(std::move(entries))}}));
        out << '\n';
        return kOk;
    }
    // The shown names get at least 10 columns, or the widest name plus two.
    const int column = categoryColumn(10);
    for (std::size_t i = 0; i < shares.size(); ++i)
        out << Output::fit(categoryNames::shown(model::Category::kChartOrder[i]), column) << shares[i] << "%\n";
    return kOk;
}

int recordCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    // Exactly five words: DATE FROM TO NAME CATEGORY; every other field is an option.
    args.expect(5, 5);
    model::EventRecorder::EventDraft draft;
    draft.day = cal::dateOf(parseDay(args[0]));
    draft.from = parseEdge(args[1]);
    draft.to = parseEdge(args[2]);
    draft.name = args[3];
    // Either name of a category; a text that names none is refused in its own words.
    draft.category = categoryNames::named(args[4]).value_or(model::Category::fromStored(args[4]));
    // An absent option reads as empty text, so people, place and description are empty unless
    // given.
    draft.people = args.option("actor");
    draft.place = args.option("location");
    draft.description = args.option("description");

    EventStore& store = EventStore::instance();
    // The recorder gets the standard preferences and the current time and reports either a saved
    // result or an outcome to refuse with.
    const auto result = model::EventRecorder::recordEvent(store, platform::Preferences::standard(), draft, cal::now());
    if (!result.saved()) {
        // The refusal message names the category as it was typed, args[4], not as it was resolved.
        err << Output::visible(model::EventRecorder::message(result.outcome, args[4])) << '\n';
        return kRefused;
    }
    if (args.json()) {
        Output::writeJson(out,
                          Value(ValueMap{{"updated", Value(result.updated)}, {"inserted", Value(result.inserted)}}));
        out << '\n';
    } else {
        // FROM and TO are repeated as typed; the counts come from the recorder's result.
        out << withArguments(
                   platform::translate("tolvane::cli::CommandLine", "recorded %1 - %2 %3 (%4): %5 new, %6 updated"),
                   {args[1], args[2], Output::visible(draft.name), categoryNames::shown(draft.category),
                    std::to_string(result.inserted), std::to_string(result.updated)})
            << '\n';
    }
    return kOk;
}

int goalsCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    args.expect(0, 1);
    // Open goals unless "done" is asked for; any word other than "open" or "done" is a usage
    // error.
    GoalState state = GoalState::Open;
    if (args.count()) {
        if (args[0] == "done")
            state = GoalState::Achieved;
        else if (args[0] != "open")
            throw UsageError{platform::translate("tolvane::cli::CommandLine", "goals takes 'open' or 'done'")};
    }
    EventStore& store = EventStore::instance();
    if (!storeOpens(store, err)) return kRefused;
    std::vector<model::Goal> goals = store.goals(state);
    // Ordered by the number each id begins with; std::sort keeps no order among ids whose numbers
    // are equal.
    std::sort(goals.begin(), goals.end(),
              [](const model::Goal& a, const model::Goal& b) { return idOrder(a.id) < idOrder(b.id); });
    if (args.json()) {
        ValueArray list;
        for (const model::Goal& goal : goals) list.push_back(goalJson(goal));
        Output::writeJson(out, Value(std::move(list)));
        out << '\n';
        return kOk;
    }
    // The empty message is printed and the loops below then print nothing.
    if (goals.empty())
        out << (state == GoalState::Open ? platform::translate("tolvane::cli::CommandLine", "no open goals")
                                         : platform::translate("tolvane::cli::CommandLine", "no achieved goals"))
            << '\n';
    // The deadlines' column is as wide as the widest of them needs ("before 10 Dec 2026"), and the texts follow.
    int deadlineColumn = 18;
    for (const model::Goal& goal : goals)
        deadlineColumn =
            std::max(deadlineColumn, Output::displayWidth(model::GoalBook::shownDeadline(goal.deadline)) + 2);
    for (const model::Goal& goal : goals)
        out << Output::fit(goal.id, 6) << Output::fit(model::GoalBook::shownDeadline(goal.deadline), deadlineColumn)
            << Output::visible(goal.title) << '\n';
    return kOk;
}

int goalCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    // Tested before args[0] is read, so a bare `goal` is a usage error rather than an out-of-range
    // throw.
    if (args.count() == 0)
        throw UsageError{platform::translate("tolvane::cli::CommandLine", "goal needs add, edit, done or delete")};
    const std::string& action = args[0];
    EventStore& store = EventStore::instance();
    model::GoalBook::Result result;
    if (action == "add") {
        args.expect(3, 3);
        // The date is read before the store is opened, so a bad date is a usage error and the
        // store is never touched.
        const std::string deadline = model::GoalBook::deadlineText(parseDay(args[1]));
        if (!storeOpens(store, err)) return kRefused;
        result = model::GoalBook::addGoal(store, platform::Preferences::standard(), deadline, args[2]);
    } else if (action == "edit") {
        args.expect(4, 4);
        const std::string deadline = model::GoalBook::deadlineText(parseDay(args[2]));
        if (!storeOpens(store, err)) return kRefused;
        // For edit, args[1] is the id, args[2] the date and args[3] the new text.
        result = model::GoalBook::editGoal(store, args[1], deadline, args[3]);
    } else if (action == "done") {
        args.expect(2, 2);
        if (!storeOpens(store, err)) return kRefused;
        result = model::GoalBook::markDone(store, args[1]);
    } else if (action == "delete") {
        args.expect(2, 2);
        if (!storeOpens(store, err)) return kRefused;
        result = model::GoalBook::deleteGoal(store, args[1]);
    } else {
        throw UsageError{
            withArguments(platform::translate("tolvane::cli::CommandLine", "unknown goal action '%1'"), {action})};
    }
    // The book's own message goes to err, and the command returns kRefused.
    if (!result.saved()) {
        err << model::GoalBook::message(result.outcome) << '\n';
        return kRefused;
    }
    if (args.json()) {
        Output::writeJson(out, Value(ValueMap{{"goalId", Value(result.goalId)}}));
        out << '\n';
    } else {
        // Any action but these four has already thrown, so the last branch is delete.
        const std::string said =
            action == "add"    ? platform::translate("tolvane::cli::CommandLine", "goal %1 added")
            : action == "edit" ? platform::translate("tolvane::cli::CommandLine", "goal %1 changed")
            : action == "done" ? platform::translate("tolvane::cli::CommandLine", "goal %1 done")
                               : platform::translate("tolvane::cli::CommandLine", "goal %1 deleted");
        out << withArguments(said, {result.goalId}) << '\n';
    }
    return kOk;
}

// 2^30 bytes, 1073741824: the most an import will read.
constexpr std::uintmax_t kLargestImport = std::uintmax_t(1) << 30;

// Writes every record of the range to out as JSON (the default) or CSV, after filling a running
// record up to now.
int exportCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    args.expect(0, 0);
    model::EventExport::Format format = model::EventExport::Format::Json;
    // A --format given empty is refused too: "" is neither csv nor json.
    if (args.hasOption("format")) {
        const std::string name = args.option("format");
        if (name == "csv")
            format = model::EventExport::Format::Csv;
        else if (name != "json")
            throw UsageError{platform::translate("tolvane::cli::CommandLine", "--format takes json or csv")};
    }
    std::optional<Moment> from, to;
    if (args.hasOption("from")) from = parseDay(args.option("from"));
    if (args.hasOption("to")) to = parseDay(args.option("to"));
    // Both days are noons, so --from and --to on the same day pass; only a --from on a later day
    // is refused.
    if (from && to && *from > *to)
        throw UsageError{platform::translate("tolvane::cli::CommandLine", "--from is after --to")};
    EventStore& store = EventStore::instance();
    if (!storeOpensUpToDate(store, err)) return kRefused;
    const auto written = model::EventExport::write(out, store, from, to, format);
    // A count of texts that were repaired goes to err alone, so it never mixes into the exported
    // data on out.
    if (written.repairedTexts) err << says::repaired(written.repairedTexts);
    // A refused write is said once, where every command's output is checked.
    return written.complete ? kOk : kRefused;
}

// Why a file was not imported, in the words of the command line.
std::string importRefusal(const std::string& file, const model::EventImport::Refusal& refusal) {
    // TooLarge and Unreadable have texts of their own; BadRecord leaves the switch and reports the
    // model's reason.
    switch (refusal.kind) {
    case model::EventImport::Refusal::Kind::TooLarge: return says::tooLarge(file);
    case model::EventImport::Refusal::Kind::Unreadable: return says::unreadable(file, refusal.error);
    case model::EventImport::Refusal::Kind::BadRecord: break;
    }
    return says::importRefused(file, refusal.reason);
}

int importCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    args.expect(1, 1);
    // --timewarrior reads the input as `timew export` intervals; without it the input is this
    // program's own export.
    const bool timewarrior = args.flag("timewarrior");
    // named() of an absent option is asked too, but its answer is used only when the option was
    // given.
    const auto named = categoryNames::named(args.option("category"));
    // An unknown category is refused before the check that --category goes with --timewarrior, so
    // `import f --category x` with an unknown x reports the category.
    if (args.hasOption("category") && !named)
        throw UsageError{
            model::EventRecorder::message(model::EventRecorder::Outcome::UnknownCategory, args.option("category"))};
    const model::Category category = named.value_or(model::Category());
    if (args.hasOption("category") && !timewarrior)
        throw UsageError{platform::translate("tolvane::cli::CommandLine", "--category goes with --timewarrior")};
    // --replace lets imported records replace ones already stored; otherwise existing records are
    // kept.
    const auto existing =
        args.flag("replace") ? model::EventImport::Existing::Replace : model::EventImport::Existing::Keep;
    // A copy of the word, taken before the store is opened; "-" stands for standard input.
    const std::string file = args[0];

    EventStore& store = EventStore::instance();
    if (!storeOpens(store, err)) return kRefused;
    // Read as a stream, whatever the source: no more than the largest import
    // is read, and memory holds about one record at a time.
    std::optional<platform::ByteSource> source;
    if (file == "-")
        source.emplace(platform::ByteSource::StandardInput{});
    else
        source.emplace(file);
    // The reader is capped at kLargestImport bytes; a larger input comes back as a TooLarge
    // refusal.
    platform::ReadAhead input(*source, kLargestImport);
    // With no --category the fallback is a default Category.
    const model::EventImport::Options options{
        .format = timewarrior ? model::EventImport::Format::Timewarrior : model::EventImport::Format::Own,
        .fallbackCategory = category,
        .now = cal::now()};
    const auto outcome =
        model::EventImport::importFile(store, platform::Preferences::standard(), input, options, existing);
    // With no summary the outcome carries a refusal; its message goes to err and the command
    // returns kRefused.
    if (!outcome.summary) {
        err << importRefusal(file, *outcome.refusal);
        return kRefused;
    }
    const model::EventImport::Summary& summary = *outcome.summary;
    if (args.json()) {
        // JSON gives "skipped" as the sum of its parts, and each part as well.
        Output::writeJson(out, Value(ValueMap{{"added", Value(summary.added)},
                                              {"updated", Value(summary.updated)},
                                              {"skipped", Value(summary.alreadyRecorded + summary.outsideSlots)},
                                              {"alreadyRecorded", Value(summary.alreadyRecorded)},
                                              {"outsideSlots", Value(summary.outsideSlots)},
                                              {"keptAtOwnTimes", Value(summary.keptAtOwnTimes)}}));
        out << '\n';
    } else {
        out << says::imported(summary);
    }
    return kOk;
}

int deleteEventCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    // Two words, DATE and TIME; the --event flag that brought the call here is not positional.
    args.expect(2, 2);
    const Moment day = parseDay(args[0]);
    const model::SlotEdge at = parseEdge(args[1]);
    // The day's end begins no slot, so it is refused before the store is opened.
    if (at == model::SlotEdge::dayEnd())
        throw UsageError{withArguments(
            platform::translate("tolvane::cli::CommandLine", "'%1' begins no slot (7:00, 7:30, … 23:30)"), {args[1]})};
    EventStore& store = EventStore::instance();
    if (!storeOpens(store, err)) return kRefused;
    const auto removal = model::EventRemoval::removeWholeEvent(store, cal::dateOf(day), at);
    // A free slot names only itself.
    const model::SlotRange range = removal.run.value_or(model::SlotRange{at, model::SlotEdge(at.index() + 1)});
    if (args.json()) {
        Output::writeJson(out, Value(ValueMap{{"from", Value(range.from.text())},
                                              {"removed", Value(removal.removed)},
                                              {"to", Value(range.to.text())}}));
        out << '\n';
    } else {
        out << says::removed(removal.removed, args[0], range.from.text(), range.to.text());
    }
    return kOk;
}

// `delete DATE FROM TO`, or `delete DATE TIME --event`: the whole event
// recorded at TIME, as the day list shows it (the run of adjacent slots with
// its name and category).
int deleteCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    // Checked before expect(3, 3), since the --event form has only two words.
    if (args.flag("event")) return deleteEventCommand(args, out, err);
    args.expect(3, 3);
    const Moment day = parseDay(args[0]);
    const model::SlotEdge from = parseEdge(args[1]);
    const model::SlotEdge to = parseEdge(args[2]);
    // A reversed or empty range is refused with the recorder's message and kRefused, not kUsage:
    // `delete 2024-03-05 9:00 9:00` removes nothing.
    if (from >= to) {
        err << model::EventRecorder::message(model::EventRecorder::Outcome::StartNotBeforeEnd) << '\n';
        return kRefused;
    }
    EventStore& store = EventStore::instance();
    if (!storeOpens(store, err)) return kRefused;
    // The count of records removed from the slots between FROM and TO of the day.
    const int removed = model::EventRemoval::removeSlots(store, cal::dateOf(day), from, to);
    if (args.json()) {
        Output::writeJson(out, Value(ValueMap{{"removed", Value(removed)}}));
        out << '\n';
    } else {
        // The date and edges are repeated as typed.
        out << says::removed(removed, args[0], args[1], args[2]);
    }
    return kOk;
}

std::string hoursText(int slots) {
    char text[32];
    // A slot is half an hour: 5 slots print as "2.5 h", 3 as "1.5 h".
    std::snprintf(text, sizeof text, "%.1f h", slots / 2.0);
    return text;
}

// Hours per category over a range of days, after a running record is filled up to now; --by name
// adds hours per event name.
int reportCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    args.expect(0, 2);
    bool byName = false;
    // "name" is the only value --by takes; any other, even an empty one, is a usage error.
    if (args.hasOption("by")) {
        if (args.option("by") != "name")
            throw UsageError{platform::translate("tolvane::cli::CommandLine", "--by takes name")};
        byName = true;
    }
    Moment first, last;
    if (args.count() == 0) {
        // With no days the report runs from this week's Monday to the Sunday six days later, both
        // at noon.
        const model::Date monday = cal::mondayOf(cal::dateOf(todayNoon()));
        first = cal::noonOf(monday);
        last = cal::noonOf(cal::addDays(monday, 6));
    } else {
        first = parseDay(args[0]);
        // One day given: first and last are the same day.
        last = args.count() > 1 ? parseDay(args[1]) : first;
    }
    if (first > last)
        throw UsageError{platform::translate("tolvane::cli::CommandLine", "the first day is after the last")};
    EventStore& store = EventStore::instance();
    if (!storeOpensUpToDate(store, err)) return kRefused;
    // The tally counts slots; text shows them through hoursText and JSON halves them into hours.
    const auto report = model::TimeReport::tally(store, first, last);
    const std::string from = cal::formatMoment(first, cal::kIsoDatePattern);
    const std::string to = cal::formatMoment(last, cal::kIsoDatePattern);
    if (args.json()) {
        // Each line becomes an object with its label under `key` and its hours.
        const auto lines = [](const std::vector<model::TimeReport::Line>& list, const char* key) {
            ValueArray entries;
            for (const auto& line : list)
                entries.push_back(Value(ValueMap{{key, Value(line.label)}, {"hours", Value(line.hours())}}));
            return Value(std::move(entries));
        };
        // Totals are slot counts halved: 7 recorded slots give 3.5.
        ValueMap report_{{"from", Value(from)},
                         {"to", Value(to)},
                         {"days", Value(report.days)},
                         {"categories", lines(report.categories, "category")},
                         {"recorded", Value(report.recordedSlots / 2.0)},
                         {"free", Value(report.freeSlots() / 2.0)},
                         {"total", Value(report.slots / 2.0)}};
        if (byName) report_.set("names", lines(report.names, "name"));
        Output::writeJson(out, Value(std::move(report_)));
        out << '\n';
        return kOk;
    }
    // One day reads "1 day", any other count "N days".
    const std::string days = report.days == 1 ? platform::translate("tolvane::cli::CommandLine", "%1 day")
                                              : platform::translate("tolvane::cli::CommandLine", "%1 days");
    out << from << " - " << to << " (" << withArguments(days, {std::to_string(report.days)}) << ")\n";
    // The name column is at least 12 columns wide.
    const int column = categoryColumn(12);
    const bool paints = args.paints(out);
    for (const auto& line : report.categories)
        out << Output::fit(categoryNames::shown(model::Category::fromStored(line.label)), column,
                           colourOf(model::Category::fromStored(line.label), paints))
            << hoursText(line.slots) << '\n';
    out << Output::fit(says::recorded(), column) << hoursText(report.recordedSlots) << '\n';
    out << Output::fit(says::free(), column) << hoursText(report.freeSlots()) << '\n';
    out << Output::fit(says::total(), column) << hoursText(report.slots) << '\n';
    if (byName) {
        out << '\n';
        // The names follow a blank line, each in 24 columns with its hours.
        for (const auto& line : report.names) out << Output::fit(line.label, 24) << hoursText(line.slots) << '\n';
    }
    return kOk;
}

int syncCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    args.expect(0, 0);
    std::optional<std::filesystem::path> folder;
    if (args.hasOption("folder")) {
        // A --folder given empty is refused; an absent one stays nullopt and is left to
        // SyncCommand.
        if (args.option("folder").empty())
            throw UsageError{platform::translate("tolvane::cli::CommandLine", "--folder needs a folder")};
        folder = std::filesystem::path(args.option("folder"));
    }
    EventStore& store = EventStore::instance();
    if (!storeOpens(store, err)) return kRefused;
    // --status asks where sync stands; without it a sync runs. --json carries through as the
    // format.
    return SyncCommand::run(args.flag("status") ? SyncCommand::Mode::Status : SyncCommand::Mode::Sync, folder,
                            args.json() ? SyncCommand::Format::Json : SyncCommand::Format::Text, out, err);
}

// The running record: start, stop, status, cancel.
namespace running {

namespace Running = model::RunningRecord;

// "9:10" or "09:10": a time of today, not after now, as --at takes it.
Moment parseAt(const std::string& text, Moment now) {
    // Shape: a colon at index 1 or 2, exactly two characters after it, and only digits and colons
    // throughout. "9:10" and "09:10" pass; "9:1" and "123:45" do not.
    const auto colon = text.find(':');
    int hour = -1, minute = -1;
    const bool shaped =
        colon != std::string::npos && (colon == 1 || colon == 2) && text.size() == colon + 3 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c == ':' || (c >= '0' && c <= '9'); });
    if (shaped) {
        std::from_chars(text.data(), text.data() + colon, hour);
        std::from_chars(text.data() + colon + 1, text.data() + text.size(), minute);
    }
    // Out-of-range values are refused as well: "24:00" and "9:60" fail here.
    if (!shaped || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        throw UsageError{withArguments(
            platform::translate("tolvane::cli::CommandLine", "'%1' is not a time of day (HH:MM)"), {text})};
    // Minutes since midnight of now's date: "9:10" is 550.
    const Moment at = cal::clockInstant(cal::dateOf(now), hour * 60 + minute);
    // A time equal to now passes; only a later one is refused.
    if (at > now)
        throw UsageError{
            withArguments(platform::translate("tolvane::cli::CommandLine",
                                              "'%1' is later than now: --at takes a time of today not after now"),
                          {text})};
    return at;
}

// The time of an instant, with its day when that is not today.
std::string clockText(Moment moment, Moment now) {
    // "H:mm" on today's date, such as "9:05"; the full date and time otherwise.
    return cal::dateOf(moment) == cal::dateOf(now) ? cal::formatMoment(moment, "H:mm")
                                                   : cal::formatMoment(moment, "yyyy-MM-dd H:mm");
}

std::string lengthText(std::chrono::seconds length) {
    // Negative lengths count as 0, and seconds are dropped: 3725 s is 62 min, "1 h 2 min"; 59 s is
    // "0 min".
    const long long minutes = std::max<long long>(0, length.count()) / 60;
    if (minutes < 60)
        return withArguments(platform::translate("tolvane::cli::CommandLine", "%1 min"), {std::to_string(minutes)});
    return withArguments(platform::translate("tolvane::cli::CommandLine", "%1 h %2 min"),
                         {std::to_string(minutes / 60), std::to_string(minutes % 60)});
}

std::string named(const model::RunningEntry& entry) {
    // The name is escaped for the terminal and the category is shown in the language in use.
    return Output::visible(entry.name) + " (" + categoryNames::shown(entry.category) + ")";
}

ValueMap entryJson(const model::RunningEntry& entry) {
    return ValueMap{{"name", Value(entry.name)},
                    {"category", Value(std::string(entry.category.storedName()))},
                    {"actor", Value(entry.people)},
                    {"location", Value(entry.place)},
                    {"description", Value(entry.description)},
                    {"start", stampJson(entry.start)},
                    {"overwrite", Value(entry.overlap == model::Overlap::WriteOver)}};
}

Value runningJson(const std::optional<model::RunningEntry>& entry, Moment now) {
    // With no entry the result is an empty Value.
    if (!entry) return Value();
    ValueMap json = entryJson(*entry);
    // Seconds from the entry's start to now.
    json.set("seconds", Value(static_cast<std::int64_t>((now - entry->start).count())));
    return Value(std::move(json));
}

Value stoppedJson(const std::optional<Running::Stopped>& stopped) {
    if (!stopped) return Value();
    ValueMap json = entryJson(stopped->entry);
    json.set("end", stampJson(stopped->stop));
    // The length runs from start to stop; filled and keptApart are the slot counts the stop
    // reported.
    json.set("seconds", Value(static_cast<std::int64_t>((stopped->stop - stopped->entry.start).count())));
    json.set("filled", Value(stopped->filled));
    json.set("keptApart", Value(stopped->keptApart));
    return Value(std::move(json));
}

Value toldJson(const std::optional<model::RunningEntry>& told) {
    // Only an entry with a stoppedItselfAt time is told; any other gives an empty Value.
    if (!told || !told->stoppedItselfAt) return Value();
    ValueMap json = entryJson(*told);
    json.set("end", stampJson(*told->stoppedItselfAt));
    return Value(std::move(json));
}

std::string stoppedText(const Running::Stopped& stopped, Moment now) {
    std::string line =
        withArguments(platform::translate("tolvane::cli::CommandLine", "stopped %1: %2 - %3 (%4), %5 slots recorded"),
                      {named(stopped.entry), clockText(stopped.entry.start, now), clockText(stopped.stop, now),
                       lengthText(stopped.stop - stopped.entry.start), std::to_string(stopped.filled)});
    // The slots left to other events are named only when there were some.
    if (stopped.keptApart > 0)
        line += withArguments(platform::translate("tolvane::cli::CommandLine", ", %1 left to other events"),
                              {std::to_string(stopped.keptApart)});
    return line + "\n";
}

void tell(const std::optional<model::RunningEntry>& told, std::ostream& out) {
    // Prints only for an entry that stopped by itself.
    if (told && told->stoppedItselfAt) out << Output::visible(Running::stoppedItselfText(*told)) << '\n';
}

// A refusal in the model's words; a time before the running record's start names that start.
int refuse(Running::Outcome outcome, const std::string& category, Moment now, std::ostream& err) {
    // The category text by default; for StopBeforeStart the running entry is read again from the
    // store and its start time is named instead.
    std::string detail = category;
    if (outcome == Running::Outcome::StopBeforeStart)
        if (const auto entry = EventStore::instance().runningEntry()) detail = clockText(entry->start, now);
    err << Output::visible(Running::message(outcome, detail)) << '\n';
    return kRefused;
}

int startCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    args.expect(2, 2);
    const Moment now = cal::now();
    // --at is read against the same `now` that start() is given.
    const Moment at = args.hasOption("at") ? parseAt(args.option("at"), now) : now;
    Running::Draft draft;
    draft.name = args[0];
    // Either name of a category; a text that names none is refused in its own words.
    draft.category = categoryNames::named(args[1]).value_or(model::Category::fromStored(args[1]));
    draft.people = args.option("actor");
    draft.place = args.option("location");
    draft.description = args.option("description");
    // --overwrite writes over slots already recorded; without it they are kept.
    draft.overlap = args.flag("overwrite") ? model::Overlap::WriteOver : model::Overlap::KeepRecorded;
    EventStore& store = EventStore::instance();
    if (!storeOpens(store, err)) return kRefused;
    // The result may report a record stopped first, one that had stopped by itself, and the new
    // running record in its status.
    const auto result = Running::start(store, platform::Preferences::standard(), draft, at, now);
    if (!result.done()) return refuse(result.outcome, args[1], now, err);
    if (args.json()) {
        // Each key holds an empty Value when nothing of its kind happened.
        Output::writeJson(out, Value(ValueMap{{"started", runningJson(result.status.running, now)},
                                              {"stopped", stoppedJson(result.stoppedFirst)},
                                              {"stoppedItself", toldJson(result.stoppedItself)}}));
        out << '\n';
        return kOk;
    }
    // Printed in the order things happened: what stopped by itself, what was stopped first, then
    // the start.
    tell(result.stoppedItself, out);
    if (result.stoppedFirst) out << stoppedText(*result.stoppedFirst, now);
    // When nothing runs after a start that went through, the status's own stopped-itself entry is
    // told instead.
    if (result.status.running)
        out << withArguments(platform::translate("tolvane::cli::CommandLine", "started %1 at %2"),
                             {named(*result.status.running), clockText(at, now)})
            << '\n';
    else
        tell(result.status.stoppedItself, out);
    return kOk;
}

// Stop and cancel together. Only stop is given --at by dispatch, so `cancel --at` is an unknown
// option; cancel() gets now alone.
int stopCommand(const Arguments& args, std::ostream& out, std::ostream& err, bool cancelling) {
    args.expect(0, 0);
    const Moment now = cal::now();
    const Moment at = args.hasOption("at") ? parseAt(args.option("at"), now) : now;
    EventStore& store = EventStore::instance();
    if (!storeOpens(store, err)) return kRefused;
    auto& preferences = platform::Preferences::standard();
    const auto result =
        cancelling ? Running::cancel(store, preferences, now) : Running::stop(store, preferences, at, now);
    // JSON is written only on success; a refusal falls through to the text path, which tells what
    // stopped by itself and refuses to err.
    if (args.json() && result.done()) {
        Output::writeJson(out, Value(ValueMap{{cancelling ? "cancelled" : "stopped", stoppedJson(result.stopped)}}));
        out << '\n';
        return kOk;
    }
    tell(result.stoppedItself, out);
    if (!result.done()) {
        // No category text is given: refuse() then names the start time for StopBeforeStart and
        // passes the empty text otherwise.
        refuse(result.outcome, {}, now, err);
        return kRefused;
    }
    // A cancel reports the slots already filled: they stay recorded.
    if (cancelling)
        out << withArguments(platform::translate("tolvane::cli::CommandLine",
                                                 "cancelled %1, running since %2; the %3 slots recorded so far stay"),
                             {named(result.stopped->entry), clockText(result.stopped->entry.start, now),
                              std::to_string(result.stopped->filled)})
            << '\n';
    else
        out << stoppedText(*result.stopped, now);
    return kOk;
}

int statusCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
    args.expect(0, 0);
    const Moment now = cal::now();
    EventStore& store = EventStore::instance();
    if (!storeOpens(store, err)) return kRefused;
    // show() reports what runs and any entry that stopped by itself.
    const auto status = Running::show(store, platform::Preferences::standard(), now);
    if (args.json()) {
        Output::writeJson(out, Value(ValueMap{{"running", runningJson(status.running, now)},
                                              {"stoppedItself", toldJson(status.stoppedItself)}}));
        out << '\n';
        return kOk;
    }
    tell(status.stoppedItself, out);
    // A running record shows its name, start and length so far; otherwise a plain line.
    if (status.running)
        out << withArguments(platform::translate("tolvane::cli::CommandLine", "%1 running since %2, %3"),
                             {named(*status.running), clockText(status.running->start, now),
                              lengthText(now - status.running->start)})
            << '\n';
    else
        out << platform::translate("tolvane::cli::CommandLine", "nothing is running") << '\n';
    return kOk;
}

}  // namespace running

}  // namespace

std::string usage() {
    // The first five categories of the menu order, in the language in use, fill the usage text's
    // CATEGORY line.
    const auto shown = [](std::size_t i) { return categoryNames::shown(model::Category::kMenuOrder[i]); };
    const std::string categories =
        withArguments(platform::translate("tolvane::cli::CommandLine", "CATEGORY: %1 %2 %3 %4 %5"),
                      {shown(0), shown(1), shown(2), shown(3), shown(4)});
    // The whole text is one translation key, with the category line as its only argument.
    return withArguments(
        platform::translate("tolvane::cli::CommandLine",
                            "usage: tolvane [COMMAND] [--json] [--no-color]\n"
                            "  day [YYYY-MM-DD]                       the day's 34 slots (today by default)\n"
                            "  week [YYYY-MM-DD]                      the week containing the day, Monday first\n"
                            "  month [YYYY-MM]                        the month, one column per day\n"
                            "  stats                                  category shares of the period loaded last\n"
                            "  record DATE FROM TO NAME CATEGORY      record FROM-TO (7:00 … 24:00) of DATE\n"
                            "         [--actor A] [--location L] [--description D]\n"
                            "         %1\n"
                            "  goals [open|done]                      list goals\n"
                            "  goal add DATE TEXT                     a new goal due before DATE\n"
                            "  goal edit ID DATE TEXT                 change a goal (it becomes open again)\n"
                            "  goal done ID                           mark a goal achieved\n"
                            "  goal delete ID                         remove a goal for good\n"
                            "  export [--format json|csv] [--from DATE] [--to DATE]\n"
                            "                                         every record of the range (all by default)\n"
                            "  import FILE|- [--replace]              records from an export (JSON or CSV)\n"
                            "  import --timewarrior FILE|- [--category C] [--replace]\n"
                            "                                         intervals from `timew export`\n"
                            "  delete DATE FROM TO                    remove the records of FROM-TO of DATE\n"
                            "  delete DATE TIME --event               remove the whole event recorded at TIME\n"
                            "  report [FROM [TO]] [--by name]         hours per category (this week by default)\n"
                            "  start NAME CATEGORY [--at HH:MM] [--overwrite]\n"
                            "        [--actor A] [--location L] [--description D]\n"
                            "                                         a running record from now (or HH:MM today)\n"
                            "  stop [--at HH:MM]                      stop the running record, its slots recorded\n"
                            "  status                                 what runs, since when, how long\n"
                            "  cancel                                 forget the running record, filling no more\n"
                            "  sync [--folder DIR]                    share the record through a synced folder\n"
                            "                                         (the folder is remembered; TOLVANE_SYNC_FOLDER\n"
                            "                                         overrides it)\n"
                            "  sync --status                          where sync stands\n"
                            "  help                                   this text\n"
                            "On a terminal day, week, month and report show each category in its colour;\n"
                            "--no-color, or NO_COLOR set to any text, leaves them plain.\n"),
        {categories});
}

namespace {

int dispatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // With no words the command is "day" and rest is end(), so day gets no arguments.
    const std::string command = arguments.empty() ? "day" : arguments.front();
    const auto rest = arguments.empty() ? arguments.end() : arguments.begin() + 1;
    try {
        // Whatever is stored must come back out as text, JSON included.
        for (const std::string& word : arguments)
            if (!Output::isValidUtf8(word))
                throw UsageError{platform::translate("tolvane::cli::CommandLine", "an argument is not UTF-8 text")};
        if (command == "help" || command == "--help" || command == "-h") {
            out << usage();
            return kOk;
        }
        // Each command gets its own options and flags; a --word it does not list is refused by
        // Arguments.
        if (command == "day") return dayCommand(Arguments(rest, arguments.end(), {}), out, err);
        if (command == "week") return periodCommand(Arguments(rest, arguments.end(), {}), GridPeriod::Week, out, err);
        if (command == "month") return periodCommand(Arguments(rest, arguments.end(), {}), GridPeriod::Month, out, err);
        if (command == "stats") return statsCommand(Arguments(rest, arguments.end(), {}), out);
        if (command == "record")
            return recordCommand(Arguments(rest, arguments.end(), {"actor", "location", "description"}), out, err);
        if (command == "goals") return goalsCommand(Arguments(rest, arguments.end(), {}), out, err);
        if (command == "goal") return goalCommand(Arguments(rest, arguments.end(), {}), out, err);
        if (command == "export")
            return exportCommand(Arguments(rest, arguments.end(), {"format", "from", "to"}), out, err);
        if (command == "import")
            return importCommand(Arguments(rest, arguments.end(), {"category"}, {"timewarrior", "replace"}), out, err);
        if (command == "delete") return deleteCommand(Arguments(rest, arguments.end(), {}, {"event"}), out, err);
        if (command == "report") return reportCommand(Arguments(rest, arguments.end(), {"by"}), out, err);
        if (command == "sync") return syncCommand(Arguments(rest, arguments.end(), {"folder"}, {"status"}), out, err);
        if (command == "start")
            return running::startCommand(
                Arguments(rest, arguments.end(), {"at", "actor", "location", "description"}, {"overwrite"}), out, err);
        // Stop and cancel share one handler, told apart by its last argument.
        if (command == "stop") return running::stopCommand(Arguments(rest, arguments.end(), {"at"}), out, err, false);
        if (command == "cancel") return running::stopCommand(Arguments(rest, arguments.end(), {}), out, err, true);
        if (command == "status") return running::statusCommand(Arguments(rest, arguments.end(), {}), out, err);
        throw UsageError{
            withArguments(platform::translate("tolvane::cli::CommandLine", "unknown command '%1'"), {command})};
    } catch (const UsageError& error) {
        err << "tolvane: "
            << withArguments(platform::translate("tolvane::cli::CommandLine", "%1 (tolvane help shows the commands)"),
                             {Output::visible(error.message)})
            << '\n';
        return kUsage;
    }
}

// Whether a command that succeeded has changed the store: its report comes
// after the change is made.
bool changesStore(const std::vector<std::string>& arguments) {
    // With no words the command is day, which changes no record.
    if (arguments.empty()) return false;
    const std::string& command = arguments.front();
    // Every goal action counts, and sync does too.
    return command == "record" || command == "delete" || command == "import" || command == "goal" ||
           command == "start" || command == "stop" || command == "cancel" || command == "sync";
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // A command waits for another program's write (an import of years) to
    // end, however long it takes, rather than fail; readers never wait.
    EventStore::instance().setPatience(model::StoreConnection::Patience::UntilDone);
    int status = kOk;
    // The warning is given before the command runs, whatever the command.
    SyncCommand::warnAboutSyncedStore(err);
    try {
        // A StoreError ends the run with kRefused before the output check below.
        status = dispatch(arguments, out, err);
    } catch (const model::StoreError& error) {
        // A store that cannot be read is never shown as empty days.
        err << "tolvane: " << Output::visible(error.what()) << '\n';
        return kRefused;
    }
    // Output that did not arrive (a full disk, a closed pipe) is not a
    // success. It is checked here alone, so that it is said once.
    if (!out.flush()) {
        const std::string reason = std::strerror(errno);
        err << "tolvane: "
            << (status == kOk && changesStore(arguments)
                    ? withArguments(
                          platform::translate("tolvane::cli::CommandLine",
                                              "the change was saved, but its report could not be written (%1)"),
                          {reason})
                    : withArguments(
                          platform::translate("tolvane::cli::CommandLine", "the output could not be written (%1)"),
                          {reason}))
            << '\n';
        return kRefused;
    }
    return status;
}

}  // namespace tolvane::cli::CommandLine
