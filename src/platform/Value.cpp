#include "platform/Value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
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

ValueMap::ValueMap(std::initializer_list<Entry> entries) {
    for (const auto& entry : entries) set(entry.first, entry.second);
}

const Value* ValueMap::find(std::string_view key) const {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

Value* ValueMap::find(std::string_view key) {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void ValueMap::set(std::string key, Value value) {
    if (auto it = index_.find(key); it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

bool ValueMap::erase(std::string_view key) {
    auto it = index_.find(std::string(key));
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindex();
    return true;
}

void ValueMap::reindex() {
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

bool operator==(const ValueMap& a, const ValueMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.entries_) {
        const Value* other = b.find(key);
        if (!other || !(*other == value)) return false;
    }
    return true;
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
