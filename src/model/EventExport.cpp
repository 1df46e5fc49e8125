#include "model/EventExport.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/IsoTime.h"
#include "platform/JsonWriter.h"
#include "platform/Utf8.h"

namespace tolvane::model::EventExport {

namespace {

// The texts of the records, as JSON strings or CSV fields. Bytes that are
// not UTF-8, and NUL characters, which an import refuses (an old store,
// another program's write), are written as U+FFFD in either format, so that
// the file can always be imported again; the texts that needed it are counted.
class FieldTexts {
public:
    void appendJson(std::string& out, std::string_view text) {
        if (text.find('\0') != std::string_view::npos) {
            const std::size_t before = json_.repairedTexts();
            json_.writeText(withoutNul(text), out);
            if (json_.repairedTexts() == before) ++nulRepaired_;
            return;
        }
        json_.writeText(text, out);
    }

    void appendCsv(std::string& out, std::string_view raw) {
        std::string cleaned;
        std::string_view text = raw;
        const bool nul = raw.find('\0') != std::string_view::npos;
        if (nul) text = cleaned = withoutNul(raw);
        const std::size_t before = csvRepaired_;
        appendCsvField(out, text);
        if (nul && csvRepaired_ == before) ++nulRepaired_;
    }

    std::size_t repaired() const { return json_.repairedTexts() + csvRepaired_ + nulRepaired_; }

private:
    static std::string withoutNul(std::string_view text) {
        std::string out;
        out.reserve(text.size() + 8);
        for (char c : text) {
            if (c == '\0')
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
        return out;
    }

    void appendCsvField(std::string& out, std::string_view text) {
        if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
            if (platform::utf8::appendRepaired(out, text)) ++csvRepaired_;
            return;
        }
        std::string quoted;
        for (char c : text) {
            if (c == '"') quoted += '"';
            quoted += c;
        }
        out += '"';
        if (platform::utf8::appendRepaired(out, quoted)) ++csvRepaired_;
        out += '"';
    }

    // Escaping every control character: the export may well go to a terminal.
    platform::JsonWriter json_{{.controls = platform::JsonWriter::Controls::AllEscaped}};
    std::size_t csvRepaired_ = 0;
    std::size_t nulRepaired_ = 0;
};

// The local ISO texts of timestamps. One slot's end is the next one's start,
// so the two times converted last are kept: a text stays valid until two
// other times have been asked for.
class TimeTexts {
public:
    std::string_view of(Moment moment) {
        for (int i : {recent_, 1 - recent_}) {
            if (!kept_[i].text.empty() && kept_[i].moment == moment) {
                recent_ = i;
                return kept_[i].text;
            }
        }
        recent_ = 1 - recent_;
        Kept& slot = kept_[recent_];
        slot.moment = moment;
        slot.text.clear();
        isoTime::appendTextOf(slot.text, moment);
        return slot.text;
    }

private:
    struct Kept {
        Moment moment{};
        std::string text;
    };
    Kept kept_[2];
    int recent_ = 0;
};

// The starts of the days from `firstDay` to `lastDay`: from the first instant
// of the first day up to the first instant of the day after the last; an
// open end takes every start there is on its side.
std::pair<Moment, Moment> boundsOfDays(std::optional<Moment> firstDay, std::optional<Moment> lastDay) {
    return {firstDay ? calendar::startOfDay(*firstDay) : EventStore::kEarliest,
            lastDay ? calendar::clockInstant(calendar::addDays(calendar::dateOf(*lastDay), 1), 0) : EventStore::kLatest};
}

// Identifiers are texts; they order by the number they begin with.
long long idOrder(std::string_view id) {
    long long value = 0;
    std::from_chars(id.data(), id.data() + id.size(), value);
    return value;
}

// One record as a line of the format; a JSON object is led by the ",\n" that
// separates it from the one before.
void appendRecord(std::string& out, const EventStore::EventView& e, Format format, TimeTexts& times,
                  FieldTexts& texts) {
    const std::string_view start = times.of(e.start);
    const std::string_view fields[] = {e.id,          start,    times.of(e.end), e.category,    e.name,
                                       e.description, e.people, e.place,         e.lastModified};
    static_assert(std::size(fields) == kColumns.size());
    if (format == Format::Csv) {
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            if (i) out += ',';
            texts.appendCsv(out, fields[i]);
        }
        out += "\r\n";
        return;
    }
    out += ",\n{";
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (i) out += ',';
        out += '"';
        out += kColumns[i];
        out += "\":";
        texts.appendJson(out, fields[i]);
    }
    out += '}';
}

// Where one record's text lies, and what orders it: its slot's start, then its identifier.
struct Piece {
    long long start = 0, id = 0;
    std::size_t at = 0, length = 0;
};

}  // namespace

std::vector<Event> eventsOfDays(EventStore& store, std::optional<Moment> firstDay, std::optional<Moment> lastDay) {
    std::vector<Event> events;
    if (!firstDay && !lastDay) {
        events = store.allEvents();
    } else {
        const auto [from, until] = boundsOfDays(firstDay, lastDay);
        events = store.eventsStartingBetween(from, until);
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.start != b.start) return a.start < b.start;
        return idOrder(a.id) < idOrder(b.id);
    });
    return events;
}

std::array<std::string, 9> exportedFields(const Event& e) {
    return {e.id,
            isoTime::textOf(e.start),
            isoTime::textOf(e.end),
            std::string(e.category.storedName()),
            e.name,
            e.description,
            e.people,
            e.place,
            e.lastModified};
}

Written write(std::ostream& out, EventStore& store, std::optional<Moment> firstDay, std::optional<Moment> lastDay,
              Format format) {
    // Every record's text first, in the order the store reads them; the store
    // is read whole before a byte is written.
    std::string records;
    std::vector<Piece> pieces;
    TimeTexts times;
    FieldTexts texts;
    const auto add = [&](const EventStore::EventView& e) {
        const std::size_t at = records.size();
        appendRecord(records, e, format, times, texts);
        pieces.push_back({e.start.time_since_epoch().count(), idOrder(e.id), at, records.size() - at});
    };
    if (!firstDay && !lastDay) {
        store.visitAllEvents(add);
    } else {
        const auto [from, until] = boundsOfDays(firstDay, lastDay);
        store.visitEventsStartingBetween(from, until, add);
    }
    // Usually read in order already; a stable sort keeps the store's order among equals.
    const auto earlier = [](const Piece& a, const Piece& b) {
        return a.start != b.start ? a.start < b.start : a.id < b.id;
    };
    if (!std::is_sorted(pieces.begin(), pieces.end(), earlier)) std::stable_sort(pieces.begin(), pieces.end(), earlier);

    constexpr std::size_t kWriteSize = 1 << 20;
    std::string chunk;
    chunk.reserve(kWriteSize + (1 << 12));
    const auto flush = [&] {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.clear();
        return static_cast<bool>(out);
    };
    if (format == Format::Csv) {
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            if (i) chunk += ',';
            chunk += kColumns[i];
        }
        chunk += "\r\n";
    } else {
        chunk += '[';
    }
    bool first = true;
    for (const Piece& piece : pieces) {
        // The first JSON object has no record before it to be separated from.
        const std::size_t skip = first && format == Format::Json ? 1 : 0;
        chunk.append(records, piece.at + skip, piece.length - skip);
        first = false;
        if (chunk.size() >= kWriteSize && !flush()) return {false, texts.repaired()};
    }
    if (format == Format::Json) chunk += first ? "]\n" : "\n]\n";
    if (!flush()) return {false, texts.repaired()};
    out.flush();
    return {static_cast<bool>(out), texts.repaired()};
}

}  // namespace tolvane::model::EventExport
