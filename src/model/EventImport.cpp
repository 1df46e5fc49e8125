/*
 * Reads event records from the own JSON or CSV export formats, or from a Timewarrior JSON export,
 * and lays each on the importing time zone's slots. FileReader finds the format and parses one
 * record at a time into record_. It checks the record's texts and times, finds its slots with
 * SlotFinder, then hands it to a callback. importFile feeds that callback straight into a
 * SlotWriter inside one store batch and stops at the first refused record. read() instead collects
 * a Plan, which apply() later writes in a batch of its own; both read the record counter inside
 * the batch and save it after.
 */
#include "model/EventImport.h"

#include <algorithm>
#include <unordered_map>

#include "model/Calendar.h"
#include "model/CategoryNames.h"
#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "model/IsoTime.h"
#include "model/Slots.h"
#include "model/TextRules.h"
#include "platform/CsvReader.h"
#include "platform/JsonListStream.h"
#include "platform/Preferences.h"
#include "platform/ReadAhead.h"
#include "platform/Translation.h"

namespace tolvane::model::EventImport {

using platform::Value;

namespace {

// What a person reads when a file is refused; kept together for translation.
namespace says {
using platform::withArguments;
std::string notUtf8(std::size_t line) {
    return withArguments(platform::translate("tolvane::model::EventImport", "line %1: not UTF-8 text"),
                         {std::to_string(line)});
}
std::string json(const platform::JsonReader::Failure& f) {
    return withArguments(platform::translate("tolvane::model::EventImport", "line %1, column %2: %3"),
                         {std::to_string(f.line), std::to_string(f.column), f.reason});
}
std::string notAList() {
    return platform::translate("tolvane::model::EventImport", "the file holds no JSON list of records");
}
std::string notAnObject() { return platform::translate("tolvane::model::EventImport", "not an object"); }
std::string notText(std::string_view key) {
    return withArguments(platform::translate("tolvane::model::EventImport", "'%1' is not a text"), {key});
}
std::string missing(std::string_view key) {
    return withArguments(platform::translate("tolvane::model::EventImport", "no '%1'"), {key});
}
std::string badTime(std::string_view key, std::string_view text) {
    return withArguments(
        platform::translate("tolvane::model::EventImport",
                            "'%1' \"%2\" is no ISO 8601 time with its UTC offset (2026-05-04T09:00:00+08:00)"),
        {key, text});
}
// Used for Timewarrior times, which momentOfBasicUtcText reads; the example shows that basic UTC
// form rather than the extended one badTime cites.
std::string badTimewTime(std::string_view key, std::string_view text) {
    return withArguments(
        platform::translate("tolvane::model::EventImport", "'%1' \"%2\" is no time like 20260504T010000Z"),
        {key, text});
}
std::string endNotAfterStart() {
    return platform::translate("tolvane::model::EventImport", "the end is not after the start");
}
std::string nulCharacter() {
    return platform::translate("tolvane::model::EventImport", "a text holds a NUL character");
}
std::string emptyCsv() { return platform::translate("tolvane::model::EventImport", "the file is empty"); }
std::string csvHeader(std::string_view column) {
    return withArguments(platform::translate("tolvane::model::EventImport", "line 1: the header has no column '%1'"),
                         {column});
}
std::string unclosedQuote() {
    return platform::translate("tolvane::model::EventImport", "a quoted field is not closed");
}
std::string strayQuote() {
    return platform::translate("tolvane::model::EventImport", "a quote inside a field that is not quoted");
}
std::string fieldCount(std::size_t got, std::size_t want) {
    return withArguments(platform::translate("tolvane::model::EventImport", "%1 fields where the header has %2"),
                         {std::to_string(got), std::to_string(want)});
}
std::string tagsNotTexts() {
    return platform::translate("tolvane::model::EventImport", "'tags' is not a list of texts");
}
std::string twoCategories() {
    return platform::translate("tolvane::model::EventImport", "more than one tag names a category");
}
// Lists the five shown names in menu order, separated by spaces, so the message names what named()
// accepts in the language in use.
std::string noCategory() {
    std::string names;
    for (const Category::Kind kind : Category::kMenuOrder)
        names += (names.empty() ? "" : " ") + categoryNames::shown(kind);
    return withArguments(
        platform::translate("tolvane::model::EventImport", "no tag names a category (%1) and no --category was given"),
        {names});
}
std::string intervalTooLong() {
    return platform::translate("tolvane::model::EventImport", "the interval is longer than a year");
}
std::string recordTooLong() {
    return platform::translate("tolvane::model::EventImport", "the record is longer than a year");
}
// The shift gives whole MiB rounded down; a limit of 1.5 MiB would read as 1.
std::string recordTooLarge() {
    return withArguments(platform::translate("tolvane::model::EventImport", "the record is larger than %1 MiB"),
                         {std::to_string(kLargestRecord >> 20)});
}
std::string line(std::size_t number) {
    return withArguments(platform::translate("tolvane::model::EventImport", "line %1"), {std::to_string(number)});
}
std::string item(std::size_t index) {
    return withArguments(platform::translate("tolvane::model::EventImport", "item %1"), {std::to_string(index)});
}
// The name of a Timewarrior interval with neither a tag (other than a
// category) nor an annotation.
std::string untagged() { return platform::translate("tolvane::model::EventImport", "无标签"); }
}  // namespace says

std::string at(std::string_view origin, std::string_view reason) {
    return std::string(origin) + ": " + std::string(reason);
}

// A bad record carries no system error code, hence 0.
Refusal badRecord(std::string reason) { return {Refusal::Kind::BadRecord, std::move(reason), 0}; }

// The refusal of an input that stopped before its end.
Refusal stopped(const platform::ReadAhead& input) {
    // TooLarge carries no reason text; Unreadable passes the input's error code on.
    if (input.stop() == platform::ReadAhead::Stop::TooLarge) return {Refusal::Kind::TooLarge, {}, 0};
    return {Refusal::Kind::Unreadable, {}, input.error()};
}

// The slots of the importing time zone's days, by date; the days of a file
// read in order are worked out once each.
class SlotFinder {
public:
    // A slot whose end is not after its start has no time; cover and layInterval never put a
    // record on it.
    struct Slot {
        Moment start, end;
        bool hasTime() const { return end > start; }
    };

    const std::vector<Slot>& slotsOf(Date date) {
        // Packs the date as YYYYMMDD: 2026-05-04 becomes 20260504.
        const int key = static_cast<int>(date.year()) * 10000 + static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
                        static_cast<int>(static_cast<unsigned>(date.day()));
        auto found = days_.find(key);
        if (found == days_.end()) {
            // The cache is dropped whole at kDaysKept days rather than evicting one, which bounds
            // memory on long files; a reference from slotsOf therefore stays valid only until the
            // next call that misses.
            if (days_.size() >= kDaysKept) days_.clear();
            std::vector<Slot> slots;
            slots.reserve(slots::kSlotCount);
            // Only the start and end of each row of slots::freeSlots(date) are kept.
            for (const SlotRow& row : slots::freeSlots(date)) slots.push_back({row.start, row.end});
            found = days_.emplace(key, std::move(slots)).first;
        }
        return found->second;
    }

    // The slots with time that begin at or after `start` and before `end`,
    // when a slot with time begins at `start`; false when none does.
    bool cover(Moment start, Moment end, std::vector<SlotRow>& out) {
        Date date = calendar::dateOf(start);
        const std::vector<Slot>* day = &slotsOf(date);
        // A start that is not exactly the start of a slot with time makes the caller keep the
        // record at its own times instead; when it is, at least that slot is taken, since end is
        // after start.
        if (std::none_of(day->begin(), day->end(), [start](const Slot& s) { return s.hasTime() && s.start == start; }))
            return false;
        for (;;) {
            for (const Slot& slot : *day)
                if (slot.hasTime() && slot.start >= start && slot.start < end)
                    out.push_back({.start = slot.start, .end = slot.end, .event = std::nullopt});
            // The next day's slots all begin after this day's last one ends.
            if (end <= day->back().end) return true;
            date = calendar::addDays(date, 1);
            day = &slotsOf(date);
            // A record ending at 24:00 passes the day's last stored end of 23:59, but the next
            // day's first slot starts at or after it, so no slot of the next day is taken.
            if (day->front().start >= end) return true;
        }
    }

private:
    static constexpr std::size_t kDaysKept = 400;
    std::unordered_map<int, std::vector<Slot>> days_;
};

// The fields of one record of the own formats, by column name.
struct OwnFields {
    // hasStart and hasEnd record that the column or key was present, apart from its text, so a
    // present but empty time is refused as a bad time rather than as missing.
    std::string start, end, category, name, description, actor, location, lastmodify;
    bool hasStart = false, hasEnd = false;

    // Resets texts and flags together, so nothing of the previous record leaks into the next.
    void clear() { *this = {}; }
};

bool holdsNul(const OwnFields& f) {
    for (const std::string* text :
         {&f.start, &f.end, &f.category, &f.name, &f.description, &f.actor, &f.location, &f.lastmodify})
        if (text->find('\0') != std::string::npos) return true;
    return false;
}

// The field a column fills, or none for a column the import does not take.
std::string* ownField(OwnFields& f, std::string_view column) {
    // The comma operator sets the flag and then yields the field's address.
    if (column == "start") return f.hasStart = true, &f.start;
    if (column == "end") return f.hasEnd = true, &f.end;
    if (column == "category") return &f.category;
    if (column == "name") return &f.name;
    if (column == "description") return &f.description;
    if (column == "actor") return &f.actor;
    if (column == "location") return &f.location;
    if (column == "lastmodify") return &f.lastmodify;
    return nullptr;  // eventId and unknown columns: the store numbers records itself
}

// Reads the records of one file, whatever its format, into one Record at a time.
class FileReader {
public:
    // savedNow_ is worked out once, so every record of one import that has no lastmodify gets the
    // same text.
    FileReader(platform::ReadAhead& input, const Options& options, const std::function<void(const Record&)>& take)
        : input_(input), options_(options), take_(take), savedNow_(EventRecorder::lastModifyText(options.now)) {}

    std::optional<Refusal> readAll() {
        // Timewarrior input is taken only when asked for; the own format's JSON or CSV is told
        // apart from its first byte that is not blank.
        if (options_.format == Format::Timewarrior) return readJsonList(Layout::Timewarrior);
        // A byte order mark and white space say nothing of the format.
        while (input_.pending().size() < 3 && input_.more()) {
        }
        // more() is called until three bytes are pending or the input ends, so a byte order mark
        // split across reads is still found and dropped.
        if (input_.pending().substr(0, 3) == "\xEF\xBB\xBF") input_.take(3);
        // Drops leading blanks one pending piece at a time; input that is all blanks, or empty, is
        // refused as an empty file, while an input that stopped early says why.
        for (;;) {
            const std::string_view pending = input_.pending();
            const std::size_t first = pending.find_first_not_of(" \t\r\n");
            input_.take(first == std::string_view::npos ? pending.size() : first);
            if (first != std::string_view::npos) break;
            if (!input_.more()) {
                if (input_.stop() != platform::ReadAhead::Stop::End) return stopped(input_);
                return badRecord(says::emptyCsv());
            }
        }
        const char first = input_.pending().front();
        // A leading '[' or '{' goes to the JSON list reader, which decides what it accepts;
        // anything else is read as CSV.
        return first == '[' || first == '{' ? readJsonList(Layout::Own) : readCsv();
    }

private:
    enum class Layout { Own, Timewarrior };

    std::optional<Refusal> readJsonList(Layout layout) {
        // kLargestRecord bounds the size of one item; a larger one fails as ItemTooLarge.
        platform::JsonListStream list(input_, kLargestRecord);
        Value item;
        for (;;) {
            switch (list.next(item)) {
            case platform::JsonListStream::Step::End: return std::nullopt;
            case platform::JsonListStream::Step::Item: break;
            case platform::JsonListStream::Step::Failed:
                switch (list.trouble()) {
                case platform::JsonListStream::Trouble::Json:
                    if (list.failure().problem == platform::JsonReader::Problem::NotUtf8)
                        return badRecord(says::notUtf8(list.failure().line));
                    return badRecord(says::json(list.failure()));
                case platform::JsonListStream::Trouble::NotAList: return badRecord(says::notAList());
                case platform::JsonListStream::Trouble::ItemTooLarge:
                    return badRecord(at(says::item(list.itemsRead()), says::recordTooLarge()));
                case platform::JsonListStream::Trouble::InputStopped:
                case platform::JsonListStream::Trouble::None: return stopped(input_);
                }
            }
            // Where the record is, in words, only for a message.
            const auto refused = [&](const std::string& reason) {
                return badRecord(at(says::item(list.itemsRead() - 1), reason));
            };
            if (!item.isMap()) return refused(says::notAnObject());
            if (const auto problem = layout == Layout::Own ? layOwnItem(item) : layInterval(item)) return refused(*problem);
            // take_ gets record_ by reference and record_ is overwritten by the next item, so a
            // caller that keeps records must copy them, as read() does.
            take_(record_);
        }
    }

    // eventId and unknown keys are skipped; a known key whose value is not a string refuses the
    // whole item.
    std::optional<std::string> layOwnItem(const Value& item) {
        fields_.clear();
        for (const auto& [key, value] : item.asMap()) {
            std::string* field = ownField(fields_, key);
            if (!field) continue;
            if (!value.isString()) return says::notText(key);
            *field = value.asString();
        }
        return layOwnRecord();
    }

    std::optional<Refusal> readCsv() {
        platform::CsvReader csv(input_, kLargestRecord);
        std::vector<std::string> header, values;
        const auto refusal = [&]() -> Refusal {
            const std::string where = says::line(csv.problemLine());
            switch (csv.problem()) {
            case platform::CsvReader::Problem::QuoteNotClosed: return badRecord(at(where, says::unclosedQuote()));
            case platform::CsvReader::Problem::StrayQuote: return badRecord(at(where, says::strayQuote()));
            case platform::CsvReader::Problem::NotUtf8: return badRecord(says::notUtf8(csv.problemLine()));
            case platform::CsvReader::Problem::NulCharacter: return badRecord(at(where, says::nulCharacter()));
            case platform::CsvReader::Problem::RecordTooLarge: return badRecord(at(where, says::recordTooLarge()));
            case platform::CsvReader::Problem::InputStopped:
            case platform::CsvReader::Problem::None: break;
            }
            return stopped(input_);
        };
        // The first CSV record is the header; only start, end, category and name must be in it, in
        // any order, and other columns are ignored.
        if (csv.next(header) == platform::CsvReader::Step::Failed) return refusal();
        for (std::string_view required : {"start", "end", "category", "name"})
            if (std::find(header.begin(), header.end(), required) == header.end())
                return badRecord(says::csvHeader(required));
        for (;;) {
            const auto step = csv.next(values);
            if (step == platform::CsvReader::Step::End) return std::nullopt;
            if (step == platform::CsvReader::Step::Failed) return refusal();
            // A line with one empty field is blank and skipped; any other record must have exactly
            // as many fields as the header.
            if (values.size() == 1 && values[0].empty()) continue;  // a blank line
            if (values.size() != header.size())
                return badRecord(at(says::line(csv.recordLine()), says::fieldCount(values.size(), header.size())));
            fields_.clear();
            for (std::size_t i = 0; i < header.size(); ++i)
                if (std::string* field = ownField(fields_, header[i])) *field = std::move(values[i]);
            if (auto problem = layOwnRecord()) return badRecord(at(says::line(csv.recordLine()), *problem));
            take_(record_);
        }
    }

    // One own-format record laid on the slots it covers, or the reason it cannot be.
    std::optional<std::string> layOwnRecord() {
        const OwnFields& f = fields_;
        // Presence is checked before NUL characters, and both before the times are parsed, so a
        // record missing a time is refused for that first.
        if (!f.hasStart) return says::missing("start");
        if (!f.hasEnd) return says::missing("end");
        if (holdsNul(f)) return says::nulCharacter();
        const auto start = isoTime::momentOfText(f.start);
        if (!start) return says::badTime("start", f.start);
        const auto end = isoTime::momentOfText(f.end);
        if (!end) return says::badTime("end", f.end);
        if (*end <= *start) return says::endNotAfterStart();
        // kLongestRecord bounds the span between start and end, not the number of slots.
        if (*end - *start > kLongestRecord) return says::recordTooLong();

        // Either name of a category, as recording takes it.
        const Category category = categoryNames::named(f.category).value_or(Category::fromStored(f.category));
        if (const auto outcome = EventRecorder::checkTexts(f.name, category); outcome != EventRecorder::Outcome::Saved)
            return EventRecorder::message(outcome, f.category);
        // Identifier and times stay empty: the times come from the slot rows and the store numbers
        // each new record.
        record_.texts = {.id = {},
                         .start = {},
                         .end = {},
                         .category = category,
                         .name = f.name,
                         .description = f.description,
                         .people = f.actor,
                         .place = f.location,
                         .lastModified = f.lastmodify.empty() ? savedNow_ : f.lastmodify};
        record_.slots.clear();
        record_.placement = Placement::Slots;
        // When no slot with time starts exactly at the record's start, the record is kept whole as
        // one row at its own times, and SlotWriter counts it as kept at own times once it writes
        // something.
        if (!finder_.cover(*start, *end, record_.slots)) {
            record_.placement = Placement::OwnTimes;
            record_.slots.push_back({.start = *start, .end = *end, .event = std::nullopt});
        }
        return std::nullopt;
    }

    // A Timewarrior interval laid on every slot it covers for at least 15 minutes.
    std::optional<std::string> layInterval(const Value& item) {
        const auto& interval = item.asMap();
        const auto textOf = [&](std::string_view key, std::string& out) -> std::optional<std::string> {
            const Value* value = interval.find(key);
            if (!value) return std::nullopt;
            if (!value->isString()) return says::notText(key);
            out = value->asString();
            if (out.find('\0') != std::string::npos) return says::nulCharacter();
            return std::nullopt;
        };
        std::string startText, endText, annotation;
        // start must be present; end may be absent.
        if (!interval.contains("start")) return says::missing("start");
        // Each key that is present must be a text without a NUL character; an absent key leaves
        // its text empty.
        for (auto [key, out] : {std::pair<std::string_view, std::string*>{"start", &startText},
                                {"end", &endText},
                                {"annotation", &annotation}})
            if (auto problem = textOf(key, *out)) return problem;
        const auto start = isoTime::momentOfBasicUtcText(startText);
        if (!start) return says::badTimewTime("start", startText);
        // An interval without an end is taken to end at options_.now.
        Moment end = options_.now;
        if (interval.contains("end")) {
            const auto read = isoTime::momentOfBasicUtcText(endText);
            if (!read) return says::badTimewTime("end", endText);
            end = *read;
        }
        if (end <= *start) return says::endNotAfterStart();
        // For an interval that runs to now, this bounds how long ago it began.
        if (end - *start > kLongestRecord) return says::intervalTooLong();

        std::optional<Category> category;
        std::string name;
        if (const Value* tags = interval.find("tags")) {
            if (!tags->isArray()) return says::tagsNotTexts();
            for (const Value& tag : tags->asArray()) {
                if (!tag.isString()) return says::tagsNotTexts();
                const std::string& text = tag.asString();
                if (text.find('\0') != std::string::npos) return says::nulCharacter();
                // A tag that names a category picks it, and only one tag may; all other tags join
                // the name in their order, so tags "docs", a category name and "review" give the
                // name "docs, review".
                if (const auto named = categoryNames::named(text)) {
                    if (category) return says::twoCategories();
                    category = named;
                } else {
                    if (!name.empty()) name += ", ";
                    name += text;
                }
            }
        }
        // The fallback is used only when no tag names a category; a fallback of None means there
        // is none.
        if (!category && !options_.fallbackCategory.isNone()) category = options_.fallbackCategory;
        if (!category) return says::noCategory();
        // An interval with no tag but a category is named by its annotation,
        // else by a word that says so.
        if (textRules::isBlank(name)) name = textRules::isBlank(annotation) ? says::untagged() : annotation;
        if (const auto outcome = EventRecorder::checkTexts(name, *category); outcome != EventRecorder::Outcome::Saved)
            return EventRecorder::message(outcome, category->storedName());

        // The annotation becomes the description even when it also served as the name.
        record_.texts = {.id = {},
                         .start = {},
                         .end = {},
                         .category = *category,
                         .name = std::move(name),
                         .description = annotation,
                         .people = {},
                         .place = {},
                         .lastModified = savedNow_};
        record_.slots.clear();
        record_.placement = Placement::Slots;
        // Every slot of every day the interval touches, covered for at least 15 minutes.
        for (Date date = calendar::dateOf(*start);; date = calendar::addDays(date, 1)) {
            // slotsOf runs before the end test, so the day after an interval's last day is also
            // worked out and cached.
            const auto& daySlots = finder_.slotsOf(date);
            // The walk ends at the first day whose first slot starts at or after the interval's
            // end.
            if (daySlots.front().start >= end) break;
            for (const SlotFinder::Slot& slot : daySlots) {
                if (!slot.hasTime()) continue;
                // The last slot's stored end is 23:59; its span reaches 24:00.
                const Moment to = &slot == &daySlots.back() ? slot.start + std::chrono::minutes(30) : slot.end;
                // With 30-minute slots, an interval from 09:10 to 10:20 overlaps 09:00 by 20
                // minutes, 09:30 by 30 and 10:00 by 20, and takes all three; one from 09:20 to
                // 09:40 overlaps two slots by 10 minutes each, takes none and is counted outside
                // the slots.
                if (std::min(to, end) - std::max(slot.start, *start) < std::chrono::minutes(15)) continue;
                record_.slots.push_back({.start = slot.start, .end = slot.end, .event = std::nullopt});
            }
        }
        return std::nullopt;
    }

    platform::ReadAhead& input_;
    const Options& options_;
    // Held by reference: readRecords builds the reader as a temporary, so the caller's input,
    // options and callback outlive it.
    const std::function<void(const Record&)>& take_;
    const std::string savedNow_;  // lastmodify of a record that has none
    // Kept across records, so each day a file touches is worked out once while the cache holds it.
    SlotFinder finder_;
    OwnFields fields_;
    Record record_;
};

// A stored record as far as writing over it needs: its identifier and times.
Event heldAt(std::string id, Moment start, Moment end) {
    // Every other field stays empty: only identifier and times are needed to write over a stored
    // record.
    Event held;
    held.id = std::move(id);
    held.start = start;
    held.end = end;
    return held;
}

// Writes records over the slots they cover, inside the caller's transaction,
// by the rule recording uses: a free slot gets a record of its own, one that
// holds a record is left alone (and counted) or takes the new texts.
class SlotWriter {
public:
    // counter_ refers to the caller's counter, which writeOverSlots advances as it numbers new
    // records.
    SlotWriter(EventStore& store, long long& counter, Existing existing)
        : store_(store), counter_(counter), existing_(existing) {}

    void write(const Record& record) {
        // A record that covers no slot writes nothing and is counted outside the slots.
        if (record.slots.empty()) {
            ++summary_.outsideSlots;
            return;
        }
        const int before = written_.inserted + written_.updated;
        for (const SlotRow& slot : record.slots) {
            // The new record is pushed into the cached list, so a later record of the same import
            // sees this slot as taken.
            std::vector<Event>& stored = storedAt(slot.start);
            if (stored.empty()) {
                EventRecorder::writeOverSlots(store_, counter_, record.texts, {}, {slot}, written_);
                // The held copy is identified by counter_ as writeOverSlots leaves it.
                stored.push_back(heldAt(std::to_string(counter_), slot.start, slot.end));
            } else if (existing_ == Existing::Keep) {
                // Counted per slot, so one record over three held slots adds three.
                ++summary_.alreadyRecorded;
            } else {
                // Every record stored with this start takes the new texts.
                EventRecorder::writeOverSlots(store_, counter_, record.texts, stored, {}, written_);
            }
        }
        // Counted only when the record wrote at least one insert or update.
        if (record.placement == Placement::OwnTimes && written_.inserted + written_.updated > before)
            ++summary_.keptAtOwnTimes;
    }

    Summary summary() const {
        // added and updated are totals of written_ over every record written.
        Summary s = summary_;
        s.added = written_.inserted;
        s.updated = written_.updated;
        return s;
    }

private:
    // The records stored with this start (identifier, start and end are
    // enough to write over them), read a day at a time from the store, whose
    // transaction sees what this import wrote already.
    std::vector<Event>& storedAt(Moment start) {
        constexpr long long kDay = 86400;
        const long long seconds = start.time_since_epoch().count();
        // Floors toward earlier days, so a negative time still lands in its own day: seconds -1
        // gives day -1, which covers -86400 to -1.
        const long long day = seconds / kDay - (seconds % kDay < 0 ? 1 : 0);
        auto found = days_.find(day);
        if (found == days_.end()) {
            // Clearing drops only copies: a day read again comes from the store, whose batch
            // already holds this import's writes.
            if (days_.size() >= kDaysKept) days_.clear();
            found = days_.emplace(day, Starts{}).first;
            const Moment from{std::chrono::seconds(day * kDay)};
            // Records are filed by the exact second of their start.
            store_.visitEventsStartingBetween(from, from + std::chrono::days(1), [&](const EventStore::EventView& e) {
                found->second[e.start.time_since_epoch().count()].push_back(heldAt(std::string(e.id), e.start, e.end));
            });
        }
        // operator[] makes an empty list for a start with no record; that list is where a new
        // record is then held.
        return found->second[seconds];
    }

    using Starts = std::unordered_map<long long, std::vector<Event>>;
    static constexpr std::size_t kDaysKept = 64;

    EventStore& store_;
    long long& counter_;
    Existing existing_;
    EventRecorder::Result written_;
    Summary summary_;
    // UTC days, then start seconds, then the records stored with that start.
    std::unordered_map<long long, Starts> days_;
};

}  // namespace

std::optional<Refusal> readRecords(platform::ReadAhead& input, const Options& options,
                                   const std::function<void(const Record&)>& take) {
    return FileReader(input, options, take).readAll();
}

Outcome importFile(EventStore& store, platform::Preferences& preferences, platform::ReadAhead& input,
                   const Options& options, Existing existing) {
    // A file that cannot be read at all is said so before the store is locked.
    if (input.pending().empty() && !input.more() && input.stop() != platform::ReadAhead::Stop::End)
        return {std::nullopt, stopped(input)};
    // The counter is read inside the batch and saved only after it, so a refused file saves no
    // counter.
    long long counter = 0;
    std::optional<Refusal> refusal;
    std::optional<Summary> summary;
    store.performBatch([&] {
        // Counted on inside the transaction, as recording does.
        counter = EventRecorder::recordCounter(preferences);
        SlotWriter writer(store, counter, existing);
        // On the first refusal the batch body returns false and no summary is kept.
        refusal = readRecords(input, options, [&writer](const Record& record) { writer.write(record); });
        if (refusal) return false;
        summary = writer.summary();
        return true;
    });
    if (refusal) return {std::nullopt, std::move(refusal)};
    // Saved only for a file read to its end.
    EventRecorder::saveRecordCounter(preferences, counter);
    return {summary, std::nullopt};
}

// Every record is copied into the plan, so memory grows with the file; a refusal keeps only its
// reason text.
Reading read(std::string_view bytes, const Options& options, std::size_t piece) {
    platform::ReadAhead input(bytes, piece);
    Plan plan;
    const auto refusal = readRecords(input, options, [&plan](const Record& record) { plan.records.push_back(record); });
    if (refusal) return {std::nullopt, refusal->reason};
    return {std::move(plan), {}};
}

Reading readOwnFormat(std::string_view bytes, Moment now) {
    // An own-format record takes its category from its own field; the fallback matters only to
    // Timewarrior input.
    return read(bytes, {.format = Format::Own, .fallbackCategory = {}, .now = now});
}

Reading readTimewarrior(std::string_view bytes, const Category& fallbackCategory, Moment now) {
    return read(bytes, {.format = Format::Timewarrior, .fallbackCategory = fallbackCategory, .now = now});
}

// The plan's records are not checked again, and the batch body always returns true, so the counter
// is always saved.
Summary apply(EventStore& store, platform::Preferences& preferences, const Plan& plan, Existing existing) {
    long long counter = 0;
    Summary summary;
    store.performBatch([&] {
        counter = EventRecorder::recordCounter(preferences);
        SlotWriter writer(store, counter, existing);
        for (const Record& record : plan.records) writer.write(record);
        summary = writer.summary();
        return true;
    });
    EventRecorder::saveRecordCounter(preferences, counter);
    return summary;
}

}  // namespace tolvane::model::EventImport
