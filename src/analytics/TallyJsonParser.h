#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/TallyJsonBase.h"
#include "platform/Value.h"

namespace tolvane::analytics {

// Reads JSON text (UTF-8) into values: maps, lists, texts, exact decimal
// numbers, booleans and null. Failures leave their chain in errorTrace().
//
// No input at all is std::nullopt (or a null pointer), which is an error of its
// own, distinct from empty text.
//
// Nesting is tracked on the heap, not the machine stack, so maxDepth 0
// (unlimited) is safe for reading any input; see TallyJsonBase::release for
// dropping very deep results.
class TallyJsonParser : public TallyJsonBase {
public:
    // The map or list the text holds; any other single value is an error.
    std::optional<platform::Value> objectWithString(std::optional<std::string_view> text);
    std::optional<platform::Value> objectWithString(const char* text);

    // Any single value, with nothing but white space after it.
    std::optional<platform::Value> fragmentWithString(std::optional<std::string_view> text);
    std::optional<platform::Value> fragmentWithString(const char* text);

private:
    // A list or map being read. Its finished members wait on items_ from
    // itemStart on (a map's keys on keys_ from keyStart on) and move into the
    // container, which is allocated once at its final size, when it closes.
    struct Frame {
        bool isMap = false;
        std::size_t itemStart = 0;
        std::size_t keyStart = 0;
    };

    std::optional<platform::Value> readFragment(std::optional<std::string_view> text);
    bool readTree();
    bool readScalar();
    bool readString(std::string& out);
    bool readEscape(const char*& p, std::string& out);
    bool readUnicodeEscape(const char*& p, std::string& out);
    bool readHexQuad(const char*& p, unsigned& unit);
    bool readNumber();
    bool readLiteral(std::string_view word, platform::Value value, const char* message);
    template <typename... Args>
    void deliver(Args&&... args);
    void closeContainer();
    bool fail(bool insideValue);
    void skipWhitespace();

    const char* cursor_ = nullptr;
    const char* end_ = nullptr;
    // The containers open around the read position, outermost first.
    std::vector<Frame> frames_;
    // The finished members of all open lists and maps, innermost container's last.
    std::vector<platform::Value> items_;
    // The keys of all open maps, innermost map's last; a map whose value is
    // being read has one key more than finished values.
    std::vector<std::string> keys_;
    // The finished top-level value.
    platform::Value result_;
};

}  // namespace tolvane::analytics
