/*
 * Appends JSON for a Value tree, or for one text, to a caller's string. writeText tests eight
 * bytes at a time for a byte that needs attention and copies an untouched text whole.
 * writeTextSlowly copies the runs between such bytes and escapes or replaces them. write walks
 * lists and maps through the frames_ stack, and fail() reads frames_ and the sorted orders to name
 * the keys around a failure.
 */
#include "platform/JsonWriter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/Utf8.h"

namespace tolvane::platform {

namespace {

// Sets the high bit of the bytes of `word` (in memory order, lowest first)
// that a text cannot simply copy: below 0x20, the quotation mark, the
// backslash, DEL and any byte of 0x80 and up. Borrows may flag bytes above
// one flagged rightly, so only the lowest flag is exact, which is all the
// caller uses.
std::uint64_t attentionBytes(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    // XOR turns each byte equal to the quotation mark into zero, and (x - ones) & ~x then sets the
    // high bit of a zero byte: 0x00 - 0x01 gives 0xFF, and & ~0x00 keeps 0x80.
    const std::uint64_t quote = word ^ (ones * '"');
    const std::uint64_t backslash = word ^ (ones * '\\');
    const std::uint64_t del = word ^ (ones * 0x7F);
    // A byte below 0x20 borrows and so gets its high bit: 0x0A - 0x20 wraps to 0xEA. OR-ing in
    // `word` itself flags every byte of 0x80 and up.
    const std::uint64_t control = word - ones * 0x20;
    return (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((del - ones) & ~del) | control | word) &
           highBits;
}

// The first byte from `at` on that needs a closer look.
std::size_t plainRunEnd(std::string_view text, std::size_t at) {
    // Only on little-endian machines is the lowest-addressed byte the lowest in the word, so
    // countr_zero / 8 is its offset: a flag at bit 23 gives 2, the third byte. Elsewhere the byte
    // loop does all the work.
    if constexpr (std::endian::native == std::endian::little) {
        while (text.size() - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, sizeof word);
            if (const std::uint64_t stops = attentionBytes(word)) return at + std::countr_zero(stops) / 8;
            at += 8;
        }
    }
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
        ++at;
    }
    return at;
}

void appendUnicodeEscape(std::string& out, unsigned c) {
    static constexpr char hex[] = "0123456789abcdef";
    const char escape[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
    out.append(escape, sizeof escape);
}

}  // namespace

void JsonWriter::writeText(std::string_view text, std::string& out) {
    out.push_back('"');
    // Most texts need nothing escaped or repaired: one look, one copy.
    if (plainRunEnd(text, 0) == text.size()) {
        out.append(text);
    } else {
        writeTextSlowly(text, out);
    }
    out.push_back('"');
}

void JsonWriter::writeTextSlowly(std::string_view text, std::string& out) {
    const bool allControls = style_.controls == Controls::AllEscaped;
    bool repaired = false;
    std::size_t run = 0;  // start of the bytes not yet appended
    std::size_t at = plainRunEnd(text, 0);
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        // A valid multi-byte character stays in the pending run and is copied later as it is. Only
        // a C1 control under AllEscaped, or a byte that begins no character (length 0), breaks the
        // run.
        if (c >= 0x80) {
            length = utf8::characterLength(text, at);
            const bool c1Control = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
            if (length != 0 && !(c1Control && allControls)) {
                at += length;
                at = plainRunEnd(text, at);
                continue;
            }
            out.append(text, run, at - run);
            // Each byte that begins no character becomes one U+FFFD, and the scan resumes at the
            // next byte. The text is counted once, however many bytes it repairs.
            if (length == 0) {
                out.append(utf8::kReplacement);
                repaired = true;
                length = 1;
            } else {
                appendUnicodeEscape(out, static_cast<unsigned char>(text[at + 1]));
            }
        } else if (c == 0x7F && !allControls) {
            at = plainRunEnd(text, at + 1);
            continue;
        } else {
            out.append(text, run, at - run);
            switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\f': out.append("\\f"); break;
            case '\r': out.append("\\r"); break;
            default: appendUnicodeEscape(out, c);
            }
        }
        at += length;
        run = at;
        at = plainRunEnd(text, at);
    }
    out.append(text, run, std::string_view::npos);
    if (repaired) ++repairedTexts_;
}

// Lists and maps are followed with frames_ instead of recursion, so the depth
// of the value does not matter to the machine stack.
bool JsonWriter::write(const Value& root, std::string& out) {
    failure_ = {};
    frames_.clear();
    const bool indented = style_.layout == Layout::Indented;
    const bool sorted = style_.keyOrder == KeyOrder::Sorted;
    const Value* value = &root;
    while (value) {
        if (value->isArray() || value->isMap()) {
            // This is the depth the container would have. With maxDepth 2, [[1]] is written, but
            // [[[1]]] fails as its third list opens.
            const std::size_t depth = frames_.size() + 1;
            if (style_.maxDepth != 0 && depth > style_.maxDepth) return fail(Failure::Problem::TooDeep, value->type());
            if (value->isMap()) {
                const ValueMap& map = value->asMap();
                if (sorted) {
                    // Each depth keeps its own order, reused between calls. A sibling map at the
                    // same depth opens only after this frame closes, so the order stays valid
                    // while it is needed.
                    if (sortedEntries_.size() < depth) sortedEntries_.resize(depth);
                    auto& order = sortedEntries_[depth - 1];
                    order.clear();
                    for (const auto& entry : map) order.push_back(&entry);
                    std::sort(order.begin(), order.end(),
                              [](const auto* a, const auto* b) { return a->first < b->first; });
                }
                out.push_back('{');
                frames_.push_back(Frame{value, 0, map.size()});
            } else {
                out.push_back('[');
                frames_.push_back(Frame{value, 0, value->asArray().size()});
            }
        } else if (!writeScalar(*value, out)) {
            return fail(Failure::Problem::NoJsonForm, value->type());
        }

        // Close what is finished and find the next member to write.
        value = nullptr;
        // With Indented, [1] comes out as '[', a line break, two spaces, '1', a line break, ']'.
        // An empty list or map closes at once with no line break.
        while (!value && !frames_.empty()) {
            Frame& frame = frames_.back();
            const std::size_t depth = frames_.size();
            const bool isMap = frame.container->isMap();
            if (frame.next == frame.size) {
                if (frame.size > 0 && indented) newLine(depth - 1, out);
                out.push_back(isMap ? '}' : ']');
                frames_.pop_back();
                continue;
            }
            if (frame.next > 0) out.push_back(',');
            if (indented) newLine(depth, out);
            if (isMap) {
                const ValueMap::Entry& entry = mapEntry(depth - 1, frame.next);
                writeText(entry.first, out);
                out.append(indented ? " : " : ":");
                value = &entry.second;
            } else {
                value = &frame.container->asArray()[frame.next];
            }
            // next is advanced only after its member is chosen, so next - 1 is the member being
            // written, which fail() relies on.
            ++frame.next;
        }
    }
    return true;
}

// Array and Map only complete the switch, since write() handles them itself. Data and Date have no
// JSON form.
bool JsonWriter::writeScalar(const Value& value, std::string& out) {
    switch (value.type()) {
    case Value::Type::Null: out.append("null"); return true;
    case Value::Type::Boolean: out.append(value.asBoolean() ? "true" : "false"); return true;
    case Value::Type::Number: out.append(value.asNumber().text()); return true;
    case Value::Type::String: writeText(value.asString(), out); return true;
    case Value::Type::Data:
    case Value::Type::Date:
    case Value::Type::Array:
    case Value::Type::Map: break;
    }
    return false;
}

const ValueMap::Entry& JsonWriter::mapEntry(std::size_t level, std::size_t index) const {
    if (style_.keyOrder == KeyOrder::Sorted) return *sortedEntries_[level][index];
    return *(frames_[level].container->asMap().begin() + static_cast<std::ptrdiff_t>(index));
}

void JsonWriter::newLine(std::size_t depth, std::string& out) const {
    out.push_back('\n');
    out.append(2 * depth, ' ');
}

// Every map on the way down names the key whose value could not be written,
// innermost first.
bool JsonWriter::fail(Failure::Problem problem, Value::Type type) {
    failure_.problem = problem;
    failure_.type = type;
    failure_.keys.clear();
    // Walks from the innermost frame out. Lists add no key, and a failure at the root gives none.
    // For TooDeep the failing container has no frame yet, so the keys lead to it.
    for (std::size_t level = frames_.size(); level-- > 0;) {
        const Frame& frame = frames_[level];
        if (frame.container->isMap()) failure_.keys.push_back(mapEntry(level, frame.next - 1).first);
    }
    frames_.clear();
    return false;
}

}  // namespace tolvane::platform
