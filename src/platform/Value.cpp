#include "platform/Value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace tolvane::platform {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && text[i] == '-') ++i;
    if (i >= n || !isDigit(text[i])) return std::nullopt;
    if (text[i] == '0') {
        ++i;
    } else {
        while (i < n && isDigit(text[i])) ++i;
    }
    if (i < n && text[i] == '.') {
        ++i;
        if (i >= n || !isDigit(text[i])) return std::nullopt;
        while (i < n && isDigit(text[i])) ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (i >= n || !isDigit(text[i])) return std::nullopt;
        while (i < n && isDigit(text[i])) ++i;
    }
    if (i != n) return std::nullopt;
    return Decimal(std::string(text));
}

Decimal Decimal::fromInteger(std::int64_t value) { return Decimal(std::to_string(value)); }

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) return Decimal("0");
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    // to_chars writes "1e+20"; the exponent sign is fine, but "inf"/"nan" were excluded above.
    return Decimal(std::move(text));
}

std::optional<std::int64_t> Decimal::toInteger() const {
    std::int64_t whole = 0;
    auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), whole);
    if (ec == std::errc() && end == text_.data() + text_.size()) return whole;
    const double d = toDouble();
    if (std::trunc(d) != d || d < -9.2e18 || d > 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

double Decimal::toDouble() const { return std::strtod(text_.c_str(), nullptr); }

namespace {

constexpr std::size_t kIndexedSize = 16;

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

}  // namespace

struct ValueMap::Index {
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> positions;
};

ValueMap::ValueMap(std::initializer_list<Entry> entries) {
    reserve(entries.size());
    for (const auto& entry : entries) set(entry.first, entry.second);
}

ValueMap::ValueMap(const ValueMap& other) : entries_(other.entries_) {
    if (other.index_) rebuildIndex();
}

ValueMap& ValueMap::operator=(const ValueMap& other) {
    if (this != &other) {
        entries_ = other.entries_;
        index_.reset();
        if (other.index_) rebuildIndex();
    }
    return *this;
}

ValueMap::ValueMap() = default;
ValueMap::ValueMap(ValueMap&& other) noexcept = default;
ValueMap& ValueMap::operator=(ValueMap&& other) noexcept = default;
ValueMap::~ValueMap() = default;

void ValueMap::reserve(std::size_t count) { entries_.reserve(count); }

std::ptrdiff_t ValueMap::position(std::string_view key) const {
    if (index_) {
        auto it = index_->positions.find(key);
        return it == index_->positions.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

const Value* ValueMap::find(std::string_view key) const {
    const std::ptrdiff_t at = position(key);
    return at < 0 ? nullptr : &entries_[static_cast<std::size_t>(at)].second;
}

Value* ValueMap::find(std::string_view key) {
    const std::ptrdiff_t at = position(key);
    return at < 0 ? nullptr : &entries_[static_cast<std::size_t>(at)].second;
}

void ValueMap::set(std::string key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    if (index_) index_->positions.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
    if (!index_ && entries_.size() > kIndexedSize) rebuildIndex();
}

bool ValueMap::erase(std::string_view key) {
    const std::ptrdiff_t at = position(key);
    if (at < 0) return false;
    entries_.erase(entries_.begin() + at);
    if (index_) rebuildIndex();
    return true;
}

void ValueMap::rebuildIndex() {
    index_ = std::make_unique<Index>();
    index_->positions.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) index_->positions.emplace(entries_[i].first, i);
}

bool operator==(const ValueMap& a, const ValueMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.entries_) {
        const Value* other = b.find(key);
        if (!other || !(*other == value)) return false;
    }
    return true;
}

Value::~Value() {
    if (!isArray() && !isMap()) return;
    // Move every nested container's children onto one worklist, so each value
    // is destroyed only after its own children were taken from it.
    std::vector<Value> pending;
    auto detach = [&pending](Value& value) {
        if (value.isArray()) {
            ValueArray& array = value.asArray();
            for (Value& child : array)
                if (child.isArray() || child.isMap()) pending.push_back(std::move(child));
            array.clear();
        } else if (value.isMap()) {
            ValueMap& map = value.asMap();
            for (auto& entry : map.entries_)
                if (entry.second.isArray() || entry.second.isMap()) pending.push_back(std::move(entry.second));
            map.entries_.clear();
            map.index_.reset();
        }
    };
    detach(*this);
    while (!pending.empty()) {
        Value next = std::move(pending.back());
        pending.pop_back();
        detach(next);
    }
}

std::string Value::stringOr(std::string_view fallback) const {
    switch (type()) {
    case Type::String: return asString();
    case Type::Number: return asNumber().text();
    case Type::Boolean: return asBoolean() ? "1" : "0";
    default: return std::string(fallback);
    }
}

std::int64_t Value::integerOr(std::int64_t fallback) const {
    switch (type()) {
    case Type::Number: return asNumber().toInteger().value_or(fallback);
    case Type::Boolean: return asBoolean() ? 1 : 0;
    case Type::String: {
        // Text settings read as numbers the way a user-defaults store does: the leading integer.
        const std::string& s = asString();
        std::int64_t n = 0;
        const char* begin = s.data();
        while (begin < s.data() + s.size() && (*begin == ' ' || *begin == '\t')) ++begin;
        auto [end, ec] = std::from_chars(begin, s.data() + s.size(), n);
        return ec == std::errc() ? n : fallback;
    }
    default: return fallback;
    }
}

}  // namespace tolvane::platform
