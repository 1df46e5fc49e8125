#include "platform/Value.h"

#include <algorithm>
#include <bit>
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

std::size_t hashKey(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

// Open addressing over the entries' positions, so the index holds no copy of
// any key and takes one allocation however many keys the map has.
struct ValueMap::Index {
    // Each slot is a position in entries_ plus one; 0 marks a free slot. The
    // size is a power of two and stays at least twice the number of entries,
    // which keeps the runs of taken slots short.
    std::vector<std::uint32_t> slots;

    std::size_t mask() const { return slots.size() - 1; }
};

ValueMap::ValueMap(std::initializer_list<Entry> entries) {
    reserve(entries.size());
    for (const auto& entry : entries) set(entry.first, entry.second);
}

ValueMap::ValueMap(std::vector<Entry> entries) : entries_(std::move(entries)) {
    if (entries_.size() > kIndexedSize) {
        index_ = std::make_unique<Index>();
        index_->slots.assign(std::bit_ceil(entries_.size() * 4), 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!indexEntry(i)) {
                mergeRepeatedKeys();
                return;
            }
        }
        return;
    }
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (entries_[i].first == entries_[j].first) {
                mergeRepeatedKeys();
                return;
            }
        }
    }
}

// The slow way for the rare list of entries that repeats a key.
void ValueMap::mergeRepeatedKeys() {
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    index_.reset();
    entries_.reserve(entries.size());
    for (Entry& entry : entries) set(std::move(entry.first), std::move(entry.second));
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
        const std::size_t mask = index_->mask();
        for (std::size_t slot = hashKey(key) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t taken = index_->slots[slot];
            if (taken == 0) return -1;
            if (entries_[taken - 1].first == key) return static_cast<std::ptrdiff_t>(taken - 1);
        }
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
    entries_.emplace_back(std::move(key), std::move(value));
    if (index_ && entries_.size() * 2 <= index_->slots.size()) {
        indexEntry(entries_.size() - 1);
    } else if (index_ || entries_.size() > kIndexedSize) {
        rebuildIndex();
    }
}

bool ValueMap::erase(std::string_view key) {
    const std::ptrdiff_t at = position(key);
    if (at < 0) return false;
    entries_.erase(entries_.begin() + at);
    if (index_) rebuildIndex();
    return true;
}

void ValueMap::rebuildIndex() {
    if (!index_) index_ = std::make_unique<Index>();
    // Room for the map to double before the next rebuild.
    index_->slots.assign(std::bit_ceil(std::max<std::size_t>(entries_.size() * 4, 64)), 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) indexEntry(i);
}

// Adds the entry at `position` to the index; false, adding nothing, when an
// earlier entry already has its key.
bool ValueMap::indexEntry(std::size_t position) {
    const std::string& key = entries_[position].first;
    const std::size_t mask = index_->mask();
    std::size_t slot = hashKey(key) & mask;
    for (; index_->slots[slot] != 0; slot = (slot + 1) & mask) {
        if (entries_[index_->slots[slot] - 1].first == key) return false;
    }
    index_->slots[slot] = static_cast<std::uint32_t>(position + 1);
    return true;
}

bool operator==(const ValueMap& a, const ValueMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.entries_) {
        const Value* other = b.find(key);
        if (!other || !(*other == value)) return false;
    }
    return true;
}

namespace {

// How many levels of nesting a value may take apart by ordinary recursion
// before the rest is taken apart on a worklist. Real documents are a handful
// of levels deep and never reach the worklist; the limit keeps the stack
// used by destruction small even on threads with small stacks.
constexpr std::size_t kRecursiveDestructionDepth = 32;
thread_local std::size_t destructionDepth = 0;

}  // namespace

void Value::destroyContainer() noexcept {
    if (destructionDepth < kRecursiveDestructionDepth) {
        ++destructionDepth;
        storage_.emplace<std::monostate>();
        --destructionDepth;
        return;
    }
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
