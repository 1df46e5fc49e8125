/*
 * Makes and reads the journal's JSON lines: the header that opens a file and the change lines for
 * slots and goals. Writing builds each object by hand, opening it with a first field and appending
 * the rest with a leading comma, while every free text goes through the JSON writer. Reading
 * parses a line with a shallow thread-local reader into a map. Typed helpers then pull out fields,
 * and a missing or wrongly typed required field drops the whole line. Only named keys are looked
 * up, so any other key is ignored.
 */
#include "model/SyncLine.h"

#include <charconv>
#include <chrono>

#include "platform/JsonReader.h"
#include "platform/JsonWriter.h"

namespace tolvane::model::syncLine {

namespace {

using platform::Value;
using platform::ValueMap;

// Every text goes out through the program's one JSON writer: bytes that are
// not UTF-8 become U+FFFD, so that the line stays readable everywhere. The
// journal is no terminal's: only what JSON requires is escaped.
void appendText(std::string& out, std::string_view text) {
    // Built once, on the first call, and shared by every later call on any thread.
    static const platform::JsonWriter::Style kStyle{.layout = platform::JsonWriter::Layout::Compact,
                                                    .keyOrder = platform::JsonWriter::KeyOrder::AsStored,
                                                    .controls = platform::JsonWriter::Controls::JsonMinimum,
                                                    .maxDepth = 0};
    platform::JsonWriter(kStyle).writeText(text, out);
}

// Always starts with a comma, so the caller must already have opened the object with a first
// field, as header() and line() do. The key is copied unescaped: only this file's fixed keys pass
// through here.
void appendField(std::string& out, std::string_view key, std::string_view text) {
    out += ",\"";
    out += key;
    out += "\":";
    appendText(out, text);
}

// std::to_string gives plain decimal with a sign when negative, for example -5 becomes "-5", which
// JSON reads as a number.
void appendNumber(std::string& out, std::string_view key, std::int64_t number) {
    out += ",\"";
    out += key;
    out += "\":";
    out += std::to_string(number);
}

// Null both when the key is absent and when its value is not a string, so callers treat a wrong
// type as missing.
const std::string* textOf(const ValueMap& map, std::string_view key) {
    const Value* value = map.find(key);
    return value && value->isString() ? &value->asString() : nullptr;
}

// A missing key and a non-number value both give none; otherwise the answer is whatever
// toInteger() makes of the number.
std::optional<std::int64_t> numberOf(const ValueMap& map, std::string_view key) {
    const Value* value = map.find(key);
    if (!value || !value->isNumber()) return std::nullopt;
    return value->asNumber().toInteger();
}

// Only a JSON true counts. A missing key, false, or the string "true" all read as false, so
// "cleared":"true" does not clear a slot.
bool isTrue(const ValueMap& map, std::string_view key) {
    const Value* value = map.find(key);
    return value && value->isBoolean() && value->asBoolean();
}

std::optional<ValueMap> objectOf(std::string_view line) {
    // Nothing of the journal nests: a shallow limit turns deep garbage away
    // early. One reader a thread, which keeps its working space from line to line.
    thread_local platform::JsonReader reader(
        {.commas = platform::JsonReader::Commas::Required,
         .blanks = platform::JsonReader::Blanks::Json,
         .byteOrderMark = platform::JsonReader::ByteOrderMark::Skipped,
         .maxDepth = 2});
    // A parse failure, or a value that is not an object (an array, a bare number), gives none.
    auto result = reader.read(line);
    if (!result.value || !result.value->isMap()) return std::nullopt;
    return std::move(result.value->asMap());
}

std::optional<SlotChange> slotOf(const ValueMap& map, std::int64_t start) {
    const Moment instant{std::chrono::seconds(start)};
    // Checked before anything else: a cleared slot needs no other field, so `end` and the texts
    // may be absent.
    if (isTrue(map, "cleared")) return SlotChange::cleared(instant);
    const auto end = numberOf(map, "end");
    if (!end) return std::nullopt;
    SlotChange slot;
    slot.start = instant;
    slot.end = Moment{std::chrono::seconds(*end)};
    std::string category;
    struct Field {
        const char* key;
        std::string* into;
    };
    // Every key must be present as a string, even one whose text is empty such as
    // "description":"". One missing key rejects the whole slot rather than leaving a field blank.
    for (const Field& field : {Field{"category", &category}, Field{"name", &slot.name},
                               Field{"description", &slot.description}, Field{"actor", &slot.people},
                               Field{"location", &slot.place}, Field{"lastmodify", &slot.lastModified}}) {
        const std::string* text = textOf(map, field.key);
        if (!text) return std::nullopt;
        *field.into = *text;
    }
    // The category is read as text inside the loop and converted only once every field has been
    // found.
    slot.category = Category::fromStored(category);
    return slot;
}

std::optional<GoalChange> goalOf(const ValueMap& map, const std::string& name) {
    // The goal name is checked first, so a "deleted" line with a malformed name is still rejected.
    const auto key = parseGoal(name);
    if (!key) return std::nullopt;
    GoalChange goal;
    goal.goal = *key;
    if (isTrue(map, "deleted")) {
        goal.kind = ChangeKind::Removed;
        return goal;
    }
    const std::string* deadline = textOf(map, "deadline");
    const std::string* title = textOf(map, "title");
    const Value* achieved = map.find("achieved");
    // `achieved` must be a JSON boolean: "achieved":1 or "achieved":"true" rejects the line.
    if (!deadline || !title || !achieved || !achieved->isBoolean()) return std::nullopt;
    goal.deadline = *deadline;
    goal.title = *title;
    goal.state = achieved->asBoolean() ? GoalState::Achieved : GoalState::Open;
    return goal;
}

}  // namespace

// The fields come out in a fixed order: journal, then version, then device. The device text is
// escaped like any other text, but it is not checked here.
std::string header(std::string_view device) {
    std::string out = "{\"journal\":\"tolvane\"";
    appendNumber(out, "version", kVersion);
    appendField(out, "device", device);
    out += '}';
    return out;
}

HeaderReading readHeader(std::string_view line) {
    HeaderReading reading;
    const auto map = objectOf(line);
    const std::string* journal = map ? textOf(*map, "journal") : nullptr;
    std::optional<std::int64_t> version;
    if (map) version = numberOf(*map, "version");
    // A version of 0 or below, or a missing journal field, counts as no journal at all rather than
    // as an older version.
    if (!journal || *journal != "tolvane" || !version.has_value() || version.value() < 1) {
        reading.problem = HeaderProblem::NotAJournal;
        return reading;
    }
    // Checked before the device, so a newer file's header is not held to this version's device
    // rule. The number is capped at 1,000,000 so the cast to int cannot overflow: version 5
    // reports 5, while version 10^12 reports 1000000.
    if (*version > kVersion) {
        reading.problem = HeaderProblem::NewerVersion;
        reading.version = *version > 1'000'000 ? 1'000'000 : static_cast<int>(*version);
        return reading;
    }
    const std::string* device = textOf(*map, "device");
    // Identities name folders, so a header whose device fails isDeviceIdentity is refused.
    if (!device || !isDeviceIdentity(*device)) {
        reading.problem = HeaderProblem::NotAJournal;
        return reading;
    }
    reading.header = Header{static_cast<int>(*version), *device};
    return reading;
}

std::string line(const JournalEntry& entry) {
    // "at" goes first so that every later field can start with its comma. The stamp's text is
    // written without escaping.
    std::string out = "{\"at\":\"" + entry.stamp.text() + '"';
    if (const auto* slot = std::get_if<SlotChange>(&entry.change)) {
        // Instants go out as the integer seconds the store keeps.
        appendNumber(out, "slot", slot->start.time_since_epoch().count());
        // A removed slot carries only its start and "cleared"; slotOf() accepts exactly that form.
        if (slot->kind == ChangeKind::Removed) {
            out += ",\"cleared\":true}";
            return out;
        }
        appendNumber(out, "end", slot->end.time_since_epoch().count());
        appendField(out, "category", slot->category.storedName());
        appendField(out, "name", slot->name);
        appendField(out, "description", slot->description);
        appendField(out, "actor", slot->people);
        appendField(out, "location", slot->place);
        appendField(out, "lastmodify", slot->lastModified);
    } else {
        const auto& goal = std::get<GoalChange>(entry.change);
        appendField(out, "goal", goalText(goal.goal));
        // A removed goal carries only its key and "deleted", mirroring goalOf().
        if (goal.kind == ChangeKind::Removed) {
            out += ",\"deleted\":true}";
            return out;
        }
        appendField(out, "deadline", goal.deadline);
        appendField(out, "title", goal.title);
        out += goal.state == GoalState::Achieved ? ",\"achieved\":true" : ",\"achieved\":false";
    }
    out += '}';
    return out;
}

std::optional<JournalEntry> readLine(std::string_view text) {
    const auto map = objectOf(text);
    if (!map) return std::nullopt;
    const std::string* at = textOf(*map, "at");
    auto stamp = at ? SyncStamp::parse(*at) : std::nullopt;
    if (!stamp) return std::nullopt;
    // A "slot" key holding a non-number gives none here, so the line falls through to the "goal"
    // check. When both keys are numbers or texts, the slot wins.
    if (const auto start = numberOf(*map, "slot")) {
        auto slot = slotOf(*map, *start);
        if (!slot) return std::nullopt;
        return JournalEntry{std::move(*stamp), std::move(*slot)};
    }
    if (const std::string* name = textOf(*map, "goal")) {
        auto goal = goalOf(*map, *name);
        if (!goal) return std::nullopt;
        return JournalEntry{std::move(*stamp), std::move(*goal)};
    }
    return std::nullopt;
}

// A line cut off partway through fails to parse and so is not whole.
bool isWholeObject(std::string_view line) { return objectOf(line).has_value(); }

// For example, a key with number 7 gives the device, a slash, and "7".
std::string goalText(const GoalKey& key) { return key.device + '/' + std::to_string(key.number); }

// The text is split at the first slash. A second slash, a trailing letter ("…/7x") or empty digits
// leave from_chars short of the end, and the text is rejected.
std::optional<GoalKey> parseGoal(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos || !isDeviceIdentity(text.substr(0, slash))) return std::nullopt;
    const std::string_view digits = text.substr(slash + 1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return GoalKey{std::string(text.substr(0, slash)), number};
}

}  // namespace tolvane::model::syncLine
