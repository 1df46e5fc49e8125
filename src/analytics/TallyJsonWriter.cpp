#include "analytics/TallyJsonWriter.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tolvane::analytics {

using platform::Value;
using platform::ValueMap;

namespace {

// Characters a text cannot carry as they are: the quotation mark, the
// backslash and the control characters 0x00 to 0x1F. Everything else,
// the solidus and every byte of non-ASCII characters included, is copied.
constexpr std::array<bool, 256> escapedBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

const char* findEscaped(const char* p, const char* end) {
    while (end - p >= 4) {
        if (escapedBytes[static_cast<unsigned char>(p[0])]) return p;
        if (escapedBytes[static_cast<unsigned char>(p[1])]) return p + 1;
        if (escapedBytes[static_cast<unsigned char>(p[2])]) return p + 2;
        if (escapedBytes[static_cast<unsigned char>(p[3])]) return p + 3;
        p += 4;
    }
    while (p != end && !escapedBytes[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

void writeString(std::string_view text, std::string& out) {
    out.push_back('"');
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* p = findEscaped(run, end); p != end; p = findEscaped(run, end)) {
        out.append(run, p);
        const auto c = static_cast<unsigned char>(*p);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '\f': out.append("\\f"); break;
        case '\r': out.append("\\r"); break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escape, sizeof escape);
        }
        }
        run = p + 1;
    }
    out.append(run, end);
    out.push_back('"');
}

}  // namespace

std::optional<std::string> TallyJsonWriter::stringWithObject(const Value& value) {
    if (!value.isArray() && !value.isMap()) {
        clearErrorTrace();
        addError(TallyJsonError::NotJson, "Not valid type for JSON");
        return std::nullopt;
    }
    return stringWithFragment(value);
}

std::optional<std::string> TallyJsonWriter::stringWithFragment(const Value& value) {
    clearErrorTrace();
    std::string out;
    if (!writeTree(value, out)) return std::nullopt;
    return out;
}

// Writes a value and everything inside it. Lists and maps are followed with
// frames_ instead of recursion, so the depth of the value does not matter to
// the machine stack.
bool TallyJsonWriter::writeTree(const Value& root, std::string& out) {
    frames_.clear();
    const Value* value = &root;
    while (value) {
        if (value->isArray() || value->isMap()) {
            const std::size_t depth = frames_.size() + 1;
            if (exceedsMaxDepth(depth)) {
                addError(TallyJsonError::TooDeep, "Nested too deep");
                return fail();
            }
            if (value->isMap()) {
                const ValueMap& map = value->asMap();
                if (sortKeys_) {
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
            return fail();
        }

        // Close what is finished and find the next member to write.
        value = nullptr;
        while (!value && !frames_.empty()) {
            Frame& frame = frames_.back();
            const std::size_t depth = frames_.size();
            const bool isMap = frame.container->isMap();
            if (frame.next == frame.size) {
                if (frame.size > 0 && humanReadable_) newLine(depth - 1, out);
                out.push_back(isMap ? '}' : ']');
                frames_.pop_back();
                continue;
            }
            if (frame.next > 0) out.push_back(',');
            if (humanReadable_) newLine(depth, out);
            if (isMap) {
                const ValueMap::Entry& entry = mapEntry(depth - 1, frame.next);
                writeString(entry.first, out);
                out.append(humanReadable_ ? " : " : ":");
                value = &entry.second;
            } else {
                value = &frame.container->asArray()[frame.next];
            }
            ++frame.next;
        }
    }
    return true;
}

bool TallyJsonWriter::writeScalar(const Value& value, std::string& out) {
    switch (value.type()) {
    case Value::Type::Null: out.append("null"); return true;
    case Value::Type::Boolean: out.append(value.asBoolean() ? "true" : "false"); return true;
    case Value::Type::Number: out.append(value.asNumber().text()); return true;
    case Value::Type::String: writeString(value.asString(), out); return true;
    case Value::Type::Data:
        addError(TallyJsonError::Unsupported, "JSON serialisation not supported for Data");
        return false;
    case Value::Type::Date:
        addError(TallyJsonError::Unsupported, "JSON serialisation not supported for Date");
        return false;
    case Value::Type::Array:
    case Value::Type::Map: break;
    }
    return false;
}

const ValueMap::Entry& TallyJsonWriter::mapEntry(std::size_t level, std::size_t index) const {
    if (sortKeys_) return *sortedEntries_[level][index];
    return *(frames_[level].container->asMap().begin() + static_cast<std::ptrdiff_t>(index));
}

void TallyJsonWriter::newLine(std::size_t depth, std::string& out) const {
    out.push_back('\n');
    out.append(2 * depth, ' ');
}

// Called once the innermost error is in the trace: every map on the way down
// names the key whose value could not be written, innermost first.
bool TallyJsonWriter::fail() {
    for (std::size_t level = frames_.size(); level-- > 0;) {
        const Frame& frame = frames_[level];
        if (frame.container->isMap()) {
            addError(TallyJsonError::Unsupported,
                     "Unsupported value for key " + mapEntry(level, frame.next - 1).first + " in object");
        }
    }
    frames_.clear();
    return false;
}

}  // namespace tolvane::analytics
