#include "model/EventImport.h"

#include <algorithm>
#include <ctime>
#include <unordered_map>

#include "model/Calendar.h"
#include "model/CategoryNames.h"
#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "model/IsoTime.h"
#include "model/Slots.h"
#include "platform/JsonReader.h"
#include "platform/Preferences.h"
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
std::string badTimewTime(std::string_view key, std::string_view text) {
    return withArguments(
        platform::translate("tolvane::model::EventImport", "'%1' \"%2\" is no time like 20260504T010000Z"),
        {key, text});
}
std::string endNotAfterStart() {
    return platform::translate("tolvane::model::EventImport", "the end is not after the start");
}
std::string noSlot(std::string_view localTime) {
    return withArguments(platform::translate("tolvane::model::EventImport",
                                             "starts at %1, which is no slot boundary of 7:00–24:00 in this time zone"),
                         {localTime});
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
std::string noCategory() {
    std::string names;
    for (const Category::Kind kind : Category::kMenuOrder)
        names += (names.empty() ? "" : " ") + categoryNames::shown(kind);
    return withArguments(
        platform::translate("tolvane::model::EventImport", "no tag names a category (%1) and no --category was given"),
        {names});
}
std::string tooLong() {
    return platform::translate("tolvane::model::EventImport", "the interval is longer than a year");
}
std::string line(std::size_t number) {
    return withArguments(platform::translate("tolvane::model::EventImport", "line %1"), {std::to_string(number)});
}
std::string item(std::size_t index) {
    return withArguments(platform::translate("tolvane::model::EventImport", "item %1"), {std::to_string(index)});
}
}  // namespace says

std::string at(std::string_view origin, std::string_view reason) {
    return std::string(origin) + ": " + std::string(reason);
}

// The slots of the importing time zone's days, found by the local date of a moment.
class SlotFinder {
public:
    const std::vector<SlotRow>& slotsOf(Moment moment) {
        const Date date = calendar::dateOf(moment);
        const int key = static_cast<int>(date.year()) * 10000 + static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
                        static_cast<int>(static_cast<unsigned>(date.day()));
        auto found = days_.find(key);
        if (found == days_.end()) {
            if (days_.size() > 4096) days_.clear();
            found = days_.emplace(key, slots::freeSlots(date)).first;
        }
        return found->second;
    }

    // The slot with time that starts at exactly this moment.
    const SlotRow* slotStartingAt(Moment moment) {
        for (const SlotRow& slot : slotsOf(moment))
            if (slot.hasTime() && slot.start == moment) return &slot;
        return nullptr;
    }

private:
    std::unordered_map<int, std::vector<SlotRow>> days_;
};

// The fields of one record of the own formats, by column name.
struct OwnFields {
    std::string start, end, category, name, description, actor, location, lastmodify;
    bool hasStart = false, hasEnd = false;
};

bool holdsNul(const OwnFields& f) {
    for (const std::string* text :
         {&f.start, &f.end, &f.category, &f.name, &f.description, &f.actor, &f.location, &f.lastmodify})
        if (text->find('\0') != std::string::npos) return true;
    return false;
}

// One own-format record laid on its slot, or the reason it cannot be.
std::optional<std::string> addOwnRecord(const OwnFields& f, const std::string& origin, Moment now, SlotFinder& finder,
                                        Plan& plan) {
    if (!f.hasStart) return at(origin, says::missing("start"));
    if (!f.hasEnd) return at(origin, says::missing("end"));
    if (holdsNul(f)) return at(origin, says::nulCharacter());
    const auto start = isoTime::momentOfText(f.start);
    if (!start) return at(origin, says::badTime("start", f.start));
    const auto end = isoTime::momentOfText(f.end);
    if (!end) return at(origin, says::badTime("end", f.end));
    if (*end <= *start) return at(origin, says::endNotAfterStart());
    const SlotRow* slot = finder.slotStartingAt(*start);
    if (!slot) return at(origin, says::noSlot(isoTime::textOf(*start)));

    // Either name of a category, as recording takes it.
    const Category category = categoryNames::named(f.category).value_or(Category::fromStored(f.category));
    if (const auto outcome = EventRecorder::checkTexts(f.name, category); outcome != EventRecorder::Outcome::Saved)
        return at(origin, EventRecorder::message(outcome, f.category));
    SlotRecord record;
    record.slot = {.start = slot->start, .end = slot->end, .event = std::nullopt};
    record.texts = {.id = {},
                    .start = slot->start,
                    .end = slot->end,
                    .category = category,
                    .name = f.name,
                    .description = f.description,
                    .people = f.actor,
                    .place = f.location,
                    .lastModified = f.lastmodify.empty() ? EventRecorder::lastModifyText(now) : f.lastmodify};
    record.origin = origin;
    plan.records.push_back(std::move(record));
    return std::nullopt;
}

// The field a column fills, or none for a column the import does not take.
std::string* ownField(OwnFields& f, std::string_view column) {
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

std::string lineOrigin(std::size_t line) { return says::line(line); }

Reading refuse(std::string error) { return {std::nullopt, std::move(error)}; }

std::optional<std::string> utf8Problem(std::string_view bytes) {
    if (platform::JsonReader::isUtf8(bytes)) return std::nullopt;
    // Name the line of the first bad byte.
    std::size_t good = 0;
    for (std::size_t lineStart = 0; lineStart <= bytes.size();) {
        std::size_t lineEnd = bytes.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = bytes.size();
        if (!platform::JsonReader::isUtf8(bytes.substr(lineStart, lineEnd - lineStart))) return says::notUtf8(good + 1);
        ++good;
        lineStart = lineEnd + 1;
    }
    return says::notUtf8(good);
}

}  // namespace

Reading readOwnFormat(std::string_view bytes, Moment now) {
    std::string_view rest = bytes;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    const auto first = rest.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (rest[first] == '[' || rest[first] == '{')) return readOwnJson(bytes, now);
    return readOwnCsv(bytes, now);
}

Reading readOwnJson(std::string_view bytes, Moment now) {
    if (auto problem = utf8Problem(bytes)) return refuse(*problem);
    const auto document = platform::JsonReader().read(bytes);
    if (!document.value) return refuse(says::json(document.failure));
    if (!document.value->isArray()) return refuse(says::notAList());
    Plan plan;
    SlotFinder finder;
    const auto& items = document.value->asArray();
    plan.records.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string origin = says::item(i);
        if (!items[i].isMap()) return refuse(at(origin, says::notAnObject()));
        OwnFields fields;
        for (const auto& [key, value] : items[i].asMap()) {
            std::string* field = ownField(fields, key);
            if (!field) continue;
            if (!value.isString()) return refuse(at(origin, says::notText(key)));
            *field = value.asString();
        }
        if (auto problem = addOwnRecord(fields, origin, now, finder, plan)) return refuse(*problem);
    }
    return {std::move(plan), {}};
}

Reading readOwnCsv(std::string_view bytes, Moment now) {
    if (auto problem = utf8Problem(bytes)) return refuse(*problem);
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return refuse(says::emptyCsv());

    // RFC 4180: fields split by commas, records by CRLF (LF alone is taken too);
    // a quoted field may hold commas, line breaks and doubled quotes.
    std::size_t pos = 0, line = 1;
    const auto readRecord = [&](std::vector<std::string>& fields,
                                std::size_t& recordLine) -> std::optional<std::string> {
        fields.clear();
        recordLine = line;
        std::string field;
        for (;;) {
            if (pos < text.size() && text[pos] == '"') {
                ++pos;
                for (;;) {
                    if (pos >= text.size()) return at(lineOrigin(recordLine), says::unclosedQuote());
                    const char c = text[pos++];
                    if (c == '"') {
                        if (pos < text.size() && text[pos] == '"') {
                            field += '"';
                            ++pos;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n') ++line;
                    field += c;
                }
                if (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
                    return at(lineOrigin(line), says::strayQuote());
            } else {
                while (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
                    if (text[pos] == '"') return at(lineOrigin(line), says::strayQuote());
                    field += text[pos++];
                }
            }
            fields.push_back(std::move(field));
            field.clear();
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                continue;
            }
            if (pos < text.size() && text[pos] == '\r') ++pos;
            if (pos < text.size() && text[pos] == '\n') ++pos;
            ++line;
            return std::nullopt;
        }
    };

    std::vector<std::string> header, fields;
    std::size_t recordLine = 1;
    if (auto problem = readRecord(header, recordLine)) return refuse(*problem);
    for (std::string_view required : {"start", "end", "category", "name"})
        if (std::find(header.begin(), header.end(), required) == header.end()) return refuse(says::csvHeader(required));

    Plan plan;
    SlotFinder finder;
    while (pos < text.size()) {
        if (auto problem = readRecord(fields, recordLine)) return refuse(*problem);
        if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line
        const std::string origin = lineOrigin(recordLine);
        if (fields.size() != header.size()) return refuse(at(origin, says::fieldCount(fields.size(), header.size())));
        OwnFields own;
        for (std::size_t i = 0; i < header.size(); ++i)
            if (std::string* field = ownField(own, header[i])) *field = std::move(fields[i]);
        if (auto problem = addOwnRecord(own, origin, now, finder, plan)) return refuse(*problem);
    }
    return {std::move(plan), {}};
}

Reading readTimewarrior(std::string_view bytes, const Category& fallbackCategory, Moment now) {
    if (auto problem = utf8Problem(bytes)) return refuse(*problem);
    const auto document = platform::JsonReader().read(bytes);
    if (!document.value) return refuse(says::json(document.failure));
    if (!document.value->isArray()) return refuse(says::notAList());
    Plan plan;
    SlotFinder finder;
    const auto& items = document.value->asArray();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string origin = says::item(i);
        if (!items[i].isMap()) return refuse(at(origin, says::notAnObject()));
        const auto& interval = items[i].asMap();
        const auto textOf = [&](std::string_view key, std::string& out) -> std::optional<std::string> {
            const Value* value = interval.find(key);
            if (!value) return std::nullopt;
            if (!value->isString()) return at(origin, says::notText(key));
            out = value->asString();
            if (out.find('\0') != std::string::npos) return at(origin, says::nulCharacter());
            return std::nullopt;
        };
        std::string startText, endText, annotation;
        if (!interval.contains("start")) return refuse(at(origin, says::missing("start")));
        for (auto [key, out] : {std::pair<std::string_view, std::string*>{"start", &startText},
                                {"end", &endText},
                                {"annotation", &annotation}})
            if (auto problem = textOf(key, *out)) return refuse(*problem);
        const auto start = isoTime::momentOfBasicUtcText(startText);
        if (!start) return refuse(at(origin, says::badTimewTime("start", startText)));
        Moment end = now;
        if (interval.contains("end")) {
            const auto read = isoTime::momentOfBasicUtcText(endText);
            if (!read) return refuse(at(origin, says::badTimewTime("end", endText)));
            end = *read;
        }
        if (end <= *start) return refuse(at(origin, says::endNotAfterStart()));
        if (end - *start > std::chrono::days(366)) return refuse(at(origin, says::tooLong()));

        std::optional<Category> category;
        std::string name;
        if (const Value* tags = interval.find("tags")) {
            if (!tags->isArray()) return refuse(at(origin, says::tagsNotTexts()));
            for (const Value& tag : tags->asArray()) {
                if (!tag.isString()) return refuse(at(origin, says::tagsNotTexts()));
                const std::string& text = tag.asString();
                if (text.find('\0') != std::string::npos) return refuse(at(origin, says::nulCharacter()));
                if (const auto named = categoryNames::named(text)) {
                    if (category) return refuse(at(origin, says::twoCategories()));
                    category = named;
                } else {
                    if (!name.empty()) name += ", ";
                    name += text;
                }
            }
        }
        if (!category && !fallbackCategory.isNone()) category = fallbackCategory;
        if (!category) return refuse(at(origin, says::noCategory()));

        // Every slot of every day the interval touches, covered for at least 15 minutes.
        bool tookSlot = false;
        for (Moment dayProbe = *start;;) {
            const auto& daySlots = finder.slotsOf(dayProbe);
            for (const SlotRow& slot : daySlots) {
                if (!slot.hasTime()) continue;
                // The last slot's stored end is 23:59; its span reaches 24:00.
                const Moment to = &slot == &daySlots.back() ? slot.start + std::chrono::minutes(30) : slot.end;
                if (std::min(to, end) - std::max(slot.start, *start) < std::chrono::minutes(15)) continue;
                if (const auto outcome = EventRecorder::checkTexts(name, *category);
                    outcome != EventRecorder::Outcome::Saved)
                    return refuse(at(origin, EventRecorder::message(outcome, category->storedName())));
                SlotRecord record;
                record.slot = {.start = slot.start, .end = slot.end, .event = std::nullopt};
                record.texts = {.id = {},
                                .start = slot.start,
                                .end = slot.end,
                                .category = *category,
                                .name = name,
                                .description = annotation,
                                .people = {},
                                .place = {},
                                .lastModified = EventRecorder::lastModifyText(now)};
                record.origin = origin;
                plan.records.push_back(std::move(record));
                tookSlot = true;
            }
            // On to the next local day, until the interval has ended.
            const Moment next = calendar::clockInstant(calendar::addDays(calendar::dateOf(dayProbe), 1), 0);
            if (next <= dayProbe || next >= end) break;
            dayProbe = next;
        }
        if (!tookSlot) ++plan.outsideSlots;
    }
    return {std::move(plan), {}};
}

Summary apply(EventStore& store, platform::Preferences& preferences, const Plan& plan, Existing existing) {
    Summary summary;
    summary.outsideSlots = plan.outsideSlots;
    long long counter = 0;
    EventRecorder::Result written;
    store.performBatch([&] {
        // Counted on inside the transaction, as recording does.
        counter = EventRecorder::recordCounter(preferences);
        if (plan.records.empty()) return true;
        Moment first = plan.records.front().slot.start, last = first;
        for (const SlotRecord& record : plan.records) {
            first = std::min(first, record.slot.start);
            last = std::max(last, record.slot.start);
        }
        // The records already in the covered slots, by slot start; read once, inside the transaction.
        std::unordered_map<Moment::rep, std::vector<Event>> occupied;
        occupied.reserve(plan.records.size());
        for (Event& stored : store.eventsStartingBetween(first, last + std::chrono::seconds(1)))
            occupied[stored.start.time_since_epoch().count()].push_back(std::move(stored));
        for (const SlotRecord& record : plan.records) {
            const Moment::rep start = record.slot.start.time_since_epoch().count();
            auto found = occupied.find(start);
            if (found != occupied.end()) {
                if (existing == Existing::Keep) {
                    ++summary.alreadyRecorded;
                    continue;
                }
                EventRecorder::writeOverSlots(store, counter, record.texts, found->second, {}, written);
                continue;
            }
            EventRecorder::writeOverSlots(store, counter, record.texts, {}, {record.slot}, written);
            Event added = record.texts;
            added.id = std::to_string(counter);
            occupied[start].push_back(std::move(added));
        }
        return true;
    });
    EventRecorder::saveRecordCounter(preferences, counter);
    summary.added = written.inserted;
    summary.updated = written.updated;
    return summary;
}

}  // namespace tolvane::model::EventImport
