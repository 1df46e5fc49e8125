#include "model/EventExport.h"

#include <algorithm>
#include <cstdio>

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/IsoTime.h"

namespace tolvane::model::EventExport {

namespace {

void appendJsonText(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendCsvField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::vector<Event> eventsOfDays(EventStore& store, std::optional<Moment> firstDay, std::optional<Moment> lastDay) {
    std::vector<Event> events;
    if (!firstDay && !lastDay) {
        events = store.allEvents();
    } else {
        // Slots lie between 7:00 and 23:59; the bounds take the whole days.
        const std::string from = firstDay ? calendar::stampAt("0:00", *firstDay) : std::string("0");
        const std::string to = lastDay
                                   ? std::to_string(calendar::timestampValue(calendar::stampAt("23:59", *lastDay)) + 60)
                                   : std::string("99999999999");
        events = store.eventsStartingBetween(from, to);
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        const long long sa = calendar::timestampValue(a.start), sb = calendar::timestampValue(b.start);
        if (sa != sb) return sa < sb;
        return calendar::timestampValue(a.id) < calendar::timestampValue(b.id);
    });
    return events;
}

std::array<std::string, 9> exportedFields(const Event& e) {
    return {e.id,
            isoTime::textOfStamp(e.start),
            isoTime::textOfStamp(e.end),
            e.category,
            e.name,
            e.description,
            e.people,
            e.place,
            e.lastModified};
}

bool write(std::ostream& out, const std::vector<Event>& events, Format format) {
    std::string chunk;
    chunk.reserve(1 << 17);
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
    for (const Event& event : events) {
        const auto fields = exportedFields(event);
        if (format == Format::Csv) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i) chunk += ',';
                appendCsvField(chunk, fields[i]);
            }
            chunk += "\r\n";
        } else {
            chunk += first ? "\n{" : ",\n{";
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i) chunk += ',';
                chunk += '"';
                chunk += kColumns[i];
                chunk += "\":";
                appendJsonText(chunk, fields[i]);
            }
            chunk += '}';
        }
        first = false;
        if (chunk.size() > (1 << 16) && !flush()) return false;
    }
    if (format == Format::Json) chunk += first ? "]\n" : "\n]\n";
    if (!flush()) return false;
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace tolvane::model::EventExport
