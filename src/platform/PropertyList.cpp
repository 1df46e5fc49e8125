/*
 * Converts between XML property-list text and Value through libplist's node tree. parse screens
 * the text, lets libplist build a tree, and walks it into a Value with toValue. serialize walks a
 * Value into a tree with toNode and has libplist print it. Both walks give up past kMaxDepth and
 * answer nothing. Every tree, string and buffer libplist hands over here is freed before
 * returning. read and write add the file step around parse and serialize.
 */
#include "platform/PropertyList.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include <plist/plist.h>

#include "platform/AtomicFile.h"
#include "platform/Files.h"

namespace tolvane::platform::PropertyList {

namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDate = 978307200.0;

// Lets unique_ptr free a root with plist_free, so the tree is released on every return path after
// parsing or building.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Containers nest at most this deep (the root counts as 0).
constexpr int kMaxDepth = 1000;

// Whether the document's arrays and dictionaries nest deeper than we read.
// libplist builds and frees its tree recursively, so a document nested a
// million deep would overflow the stack before our own walk could refuse it;
// it is refused before libplist sees it. Self-closing "<array/>" holds nothing.
bool nestsTooDeep(std::string_view xml) {
    // Counts open array and dict tags and lowers the count on their closing tags. The root brings
    // it to 1, so 1001 nested containers pass (depths 0 through kMaxDepth) and the 1002nd opening
    // refuses the text. Other tags, such as "<key>", are skipped. A tag with no '>' ends the scan
    // and is left for libplist to reject.
    int depth = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        const std::string_view tag = xml.substr(at + 1);
        const bool closing = tag.starts_with('/');
        const std::string_view name = closing ? tag.substr(1) : tag;
        if (!name.starts_with("array") && !name.starts_with("dict")) continue;
        const std::size_t end = tag.find('>');
        if (end == std::string_view::npos) break;
        if (closing)
            --depth;
        else if (tag[end - 1] != '/' && ++depth > kMaxDepth + 1)
            return true;
    }
    return false;
}

// Recurses into arrays and dictionaries with depth + 1. Any child that fails makes its whole
// container answer nothing, so a partly read document is never returned; node types not listed
// also answer nothing.
std::optional<Value> toValue(plist_t node, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return Value(Decimal::fromInteger(static_cast<std::int64_t>(u)));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(Decimal::fromDouble(d));
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        // libplist hands over a malloc'd copy, freed once it is in the Value; a missing string
        // reads as empty.
        Value v(std::string(s ? s : ""));
        std::free(s);
        return v;
    }
    case PLIST_KEY: {
        char* s = nullptr;
        plist_get_key_val(node, &s);
        Value v(std::string(s ? s : ""));
        std::free(s);
        return v;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        Data data(bytes, bytes + length);
        std::free(bytes);
        return Value(std::move(data));
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // sec and usec count from the 2001 reference; adding kReferenceDate gives seconds since
        // 1970, e.g. sec 0 and usec 500000 give 978307200.5.
        return Value(Date{kReferenceDate + sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
        ValueArray array;
        const std::uint32_t count = plist_array_get_size(node);
        array.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto element = toValue(plist_array_get_item(node, i), depth + 1);
            if (!element) return std::nullopt;
            array.push_back(std::move(*element));
        }
        return Value(std::move(array));
    }
    case PLIST_DICT: {
        ValueMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        // Without an iterator the dictionary reads as empty.
        if (!iter) return Value(std::move(map));
        std::optional<Value> result;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            // The key is freed on every path. A null item marks the end and is the only place
            // result is set, so a failing child leaves result empty and the whole dictionary
            // answers nothing.
            plist_dict_next_item(node, iter, &key, &item);
            if (!item) {
                std::free(key);
                result = Value(std::move(map));
                break;
            }
            auto element = toValue(item, depth + 1);
            if (!element) {
                std::free(key);
                break;
            }
            map.set(key ? key : "", std::move(*element));
            std::free(key);
        }
        std::free(iter);
        return result;
    }
    default: return std::nullopt;
    }
}

// Builds the libplist node for a value; null answers no node.
plist_t toNode(const Value& value, int depth) {
    // Too deep a value gives no node, which the enclosing container treats like a failed child.
    if (depth > kMaxDepth) return nullptr;
    switch (value.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Boolean: return plist_new_bool(value.asBoolean() ? 1 : 0);
    case Value::Type::Number: {
        // A whole number written without a point or exponent, such as 42, becomes an integer node;
        // 42.0 or 4.2e1 becomes a real.
        if (auto whole = value.asNumber().toInteger();
            whole && value.asNumber().text().find_first_of(".eE") == std::string::npos)
            return plist_new_uint(static_cast<std::uint64_t>(*whole));
        return plist_new_real(value.asNumber().toDouble());
    }
    case Value::Type::String: return plist_new_string(value.asString().c_str());
    case Value::Type::Data: {
        const Data& d = value.asData();
        return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case Value::Type::Date: {
        // Split into whole seconds and microseconds since 2001, with floor keeping the
        // microseconds positive. For example, 978307200.25 gives 0 and 250000, and 978307199.75
        // gives -1 and 750000.
        const double since = value.asDate().secondsSince1970 - kReferenceDate;
        const double whole = std::floor(since);
        return plist_new_date(static_cast<std::int32_t>(whole),
                              static_cast<std::int32_t>(std::lround((since - whole) * 1e6)));
    }
    case Value::Type::Array: {
        plist_t array = plist_new_array();
        for (const Value& element : value.asArray()) {
            // Nulls are skipped, not failures, so [1, null, 2] is written as two elements; only a
            // child that has a form but cannot be built drops the container.
            if (element.isNull()) continue;
            plist_t child = toNode(element, depth + 1);
            if (!child) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, child);
        }
        return array;
    }
    case Value::Type::Map: {
        plist_t dict = plist_new_dict();
        for (const auto& [key, element] : value.asMap()) {
            if (element.isNull()) continue;
            plist_t child = toNode(element, depth + 1);
            if (!child) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, key.c_str(), child);
        }
        return dict;
    }
    }
    return nullptr;
}

}  // namespace

std::optional<Value> parse(std::string_view xml) {
    // plist_from_xml takes a 32-bit length, so longer text is refused; empty text never reaches
    // libplist.
    if (xml.empty() || xml.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    // XML never holds a NUL byte, and libplist aborts on one inside a string.
    if (xml.find('\0') != std::string_view::npos) return std::nullopt;
    if (nestsTooDeep(xml)) return std::nullopt;
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    if (!root) return std::nullopt;
    // The tree is freed once toValue has copied everything out of it.
    PlistPtr owner(root);
    return toValue(root, 0);
}

std::optional<std::string> serialize(const Value& value) {
    // A null or too deep value gives no root, so serialize answers nothing and write leaves the
    // file untouched.
    plist_t root = toNode(value, 0);
    if (!root) return std::nullopt;
    PlistPtr owner(root);
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    if (!xml) return std::nullopt;
    std::string text(xml, length);
    // The printed buffer is copied, then released with libplist's own free.
    plist_to_xml_free(xml);
    return text;
}

std::optional<Value> read(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = readBytes(file);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

// Serializes first, so a value with no property-list form never touches the file.
bool write(const std::filesystem::path& file, const Value& value, Durability durability, Links links) {
    auto xml = serialize(value);
    return xml && writeFileAtomically(file, *xml, durability, links);
}

}  // namespace tolvane::platform::PropertyList
