#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace tolvane::platform {

// An exact decimal number, kept as the text it was read or made from, so that
// "0.1" stays "0.1" and a 30-digit integer survives any round trip.
class Decimal {
public:
    Decimal() : text_("0") {}

    // Accepts the JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    static std::optional<Decimal> parse(std::string_view text);
    static Decimal fromInteger(std::int64_t value);
    static Decimal fromDouble(double value);

    const std::string& text() const { return text_; }

    // The value as a whole number when it is one and fits; "12.0" and "1.2e1" count.
    std::optional<std::int64_t> toInteger() const;
    double toDouble() const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return a.text_ == b.text_; }

private:
    explicit Decimal(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// A point in time as a property list stores it: seconds since 1970-01-01 UTC.
struct Date {
    double secondsSince1970 = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

using Data = std::vector<std::uint8_t>;

class Value;

// A map with text keys that remembers the order in which keys first arrived.
// Setting an existing key replaces its value in place. Small maps (most of
// them) are searched in order; a large one keeps an index beside its entries.
class ValueMap {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    ValueMap();
    ValueMap(std::initializer_list<Entry> entries);
    // Takes the entries over in their order, with the same outcome as set()
    // for each in turn: a repeated key keeps its first place and its last value.
    explicit ValueMap(std::vector<Entry> entries);
    ValueMap(const ValueMap& other);
    ValueMap(ValueMap&& other) noexcept;
    ValueMap& operator=(const ValueMap& other);
    ValueMap& operator=(ValueMap&& other) noexcept;
    ~ValueMap();

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void set(std::string key, Value value);
    bool erase(std::string_view key);
    void reserve(std::size_t count);

    std::size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;

    friend bool operator==(const ValueMap& a, const ValueMap& b);

private:
    friend class Value;
    struct Index;
    std::ptrdiff_t position(std::string_view key) const;
    void rebuildIndex();
    bool indexEntry(std::size_t position);
    void mergeRepeatedKeys();

    std::vector<Entry> entries_;
    std::unique_ptr<Index> index_;  // only for maps past kIndexedSize
};

using ValueArray = std::vector<Value>;

// The one value type of maps, lists, texts, decimal numbers, booleans, dates,
// bytes and null that the JSON reader and writer, the property lists and the
// analytics records share.
class Value {
public:
    enum class Type { Null, Boolean, Number, String, Data, Date, Array, Map };

    Value() = default;
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;
    // Takes nested lists and maps apart with bounded recursion, so that however
    // deep a value is nested, destroying it cannot overflow the stack.
    ~Value() {
        if (isArray() || isMap()) destroyContainer();
    }

    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(Decimal d) : storage_(std::move(d)) {}
    Value(int i) : storage_(Decimal::fromInteger(i)) {}
    Value(std::int64_t i) : storage_(Decimal::fromInteger(i)) {}
    Value(double d) : storage_(Decimal::fromDouble(d)) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(platform::Data d) : storage_(std::move(d)) {}
    Value(platform::Date d) : storage_(d) {}
    Value(ValueArray a) : storage_(std::move(a)) {}
    Value(ValueMap m) : storage_(std::move(m)) {}

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBoolean() const { return type() == Type::Boolean; }
    bool isNumber() const { return type() == Type::Number; }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isMap() const { return type() == Type::Map; }

    // Typed access; the caller checks the type first (a wrong type throws std::bad_variant_access).
    bool asBoolean() const { return std::get<bool>(storage_); }
    const Decimal& asNumber() const { return std::get<Decimal>(storage_); }
    const std::string& asString() const { return std::get<std::string>(storage_); }
    const platform::Data& asData() const { return std::get<platform::Data>(storage_); }
    const platform::Date& asDate() const { return std::get<platform::Date>(storage_); }
    const ValueArray& asArray() const { return std::get<ValueArray>(storage_); }
    ValueArray& asArray() { return std::get<ValueArray>(storage_); }
    const ValueMap& asMap() const { return std::get<ValueMap>(storage_); }
    ValueMap& asMap() { return std::get<ValueMap>(storage_); }

    // Lenient readers for settings and stored records: the value as text or as a
    // whole number, whichever way it was kept, or the fallback.
    std::string stringOr(std::string_view fallback) const;
    std::int64_t integerOr(std::int64_t fallback) const;

    friend bool operator==(const Value& a, const Value& b) { return a.storage_ == b.storage_; }

private:
    void destroyContainer() noexcept;

    // The order of the alternatives follows Type.
    std::variant<std::monostate, bool, Decimal, std::string, platform::Data, platform::Date, ValueArray, ValueMap>
        storage_;
};

inline std::size_t ValueMap::size() const { return entries_.size(); }
inline bool ValueMap::empty() const { return entries_.empty(); }
inline ValueMap::const_iterator ValueMap::begin() const { return entries_.begin(); }
inline ValueMap::const_iterator ValueMap::end() const { return entries_.end(); }

}  // namespace tolvane::platform
