/*
 * Reads JSON text with a platform JsonReader and turns the reader's single failure report into the
 * chained error trace kept by TallyJsonBase. Both public entry points go through readFragment,
 * which clears the trace, sets the reader's grammar and reads. objectWithString also refuses a
 * valid top-level value that is neither a list nor a map. The const char* overloads turn a null
 * pointer into no input, which is reported as NilInput rather than read. traceFailure lists the
 * innermost problem first and then one error for each container around it.
 */
#include "analytics/TallyJsonParser.h"

#include <cstdio>
#include <string>

namespace tolvane::analytics {

using platform::JsonReader;
using platform::Value;

namespace {

// Formats the byte in hex into a fixed 64-byte buffer; snprintf truncates rather than overflowing.
// The cast matches %x, which takes an unsigned int. For example, byte 0x1f gives "Unescaped
// control character '0x1f'".
std::string describeByte(const char* format, unsigned char byte) {
    char message[64];
    std::snprintf(message, sizeof message, format, static_cast<unsigned>(byte));
    return message;
}

}  // namespace

std::optional<Value> TallyJsonParser::objectWithString(std::optional<std::string_view> text) {
    std::optional<Value> value = readFragment(text);
    // A failed read already has its trace. A scalar such as 42 or "x" reads fine, so the trace is
    // empty and NotJson becomes its only error.
    if (value && !value->isArray() && !value->isMap()) {
        addError(TallyJsonError::NotJson, "Valid fragment, but not JSON");
        return std::nullopt;
    }
    return value;
}

// A non-null pointer is read up to its first NUL byte.
std::optional<Value> TallyJsonParser::objectWithString(const char* text) {
    return objectWithString(text ? std::optional<std::string_view>(text) : std::nullopt);
}

// Accepts any value, scalars included.
std::optional<Value> TallyJsonParser::fragmentWithString(std::optional<std::string_view> text) {
    return readFragment(text);
}

std::optional<Value> TallyJsonParser::fragmentWithString(const char* text) {
    return fragmentWithString(text ? std::optional<std::string_view>(text) : std::nullopt);
}

std::optional<Value> TallyJsonParser::readFragment(std::optional<std::string_view> text) {
    // Cleared before the nil check, so the trace always belongs to this call alone and a nil input
    // leaves exactly one error.
    clearErrorTrace();
    if (!text) {
        addError(TallyJsonError::NilInput, "Input was 'nil'");
        return std::nullopt;
    }
    // Set on every call so that a maxDepth changed since the last read applies to this one.
    reader_.setGrammar({.commas = JsonReader::Commas::Optional,
                        .blanks = JsonReader::Blanks::CLocale,
                        .byteOrderMark = JsonReader::ByteOrderMark::Refused,
                        .maxDepth = maxDepth()});
    JsonReader::Result result = reader_.read(*text);
    if (!result.value) traceFailure(result.failure);
    return std::move(result.value);
}

// The innermost error first; then, when the problem was in a key, the map's
// own complaint; then every list and map that was reading a value around it.
// A container whose own punctuation failed adds nothing for itself.
void TallyJsonParser::traceFailure(const JsonReader::Failure& failure) {
    using Problem = JsonReader::Problem;
    using Code = TallyJsonError::Code;
    // The outermost message shared by every failed Unicode escape.
    constexpr const char* broken = "Broken unicode character";
    switch (failure.problem) {
    // No innermost error is added, but the enclosing containers may still add theirs below.
    case Problem::None: break;
    case Problem::EndBeforeValue: addError(Code::EndOfInput, "Unexpected end of string"); break;
    case Problem::UnexpectedCharacter: addError(Code::Parse, "Unrecognised leading character"); break;
    case Problem::ExpectedTrue: addError(Code::Parse, "Expected 'true'"); break;
    case Problem::ExpectedFalse: addError(Code::Parse, "Expected 'false'"); break;
    case Problem::ExpectedNull: addError(Code::Parse, "Expected 'null'"); break;
    case Problem::TooDeep: addError(Code::TooDeep, "Nested too deep"); break;
    case Problem::LeadingPlus: addError(Code::BadNumber, "Leading + disallowed in number"); break;
    case Problem::LeadingZero: addError(Code::BadNumber, "Leading 0 disallowed in number"); break;
    case Problem::NoDigitsAfterMinus: addError(Code::BadNumber, "No digits after initial minus"); break;
    case Problem::NoDigitsAfterPoint: addError(Code::BadNumber, "No digits after decimal point"); break;
    case Problem::NoDigitsAfterExponent: addError(Code::BadNumber, "No digits after exponent"); break;
    case Problem::NumberNotDecimal: addError(Code::BadNumber, "Failed creating decimal instance"); break;
    case Problem::ControlCharacter:
        addError(Code::ControlCharacter, describeByte("Unescaped control character '0x%x'", failure.byte));
        break;
    // An unclosed string is reported the same way as an unescaped byte 0.
    case Problem::TextNotClosed: addError(Code::ControlCharacter, "Unescaped control character '0x0'"); break;
    case Problem::EndAfterBackslash: addError(Code::EndOfInput, "Unexpected EOF while parsing string"); break;
    case Problem::IllegalEscape:
        addError(Code::IllegalEscape, describeByte("Illegal escape sequence '0x%x'", failure.byte));
        break;
    // Three errors, innermost first: the digit, then the four-digit quad, then the character it
    // should have formed.
    case Problem::MissingHexDigit:
        addError(Code::BadUnicode, "Missing hex digit in quad");
        addError(Code::BadUnicode, "Missing hex quad");
        addError(Code::BadUnicode, broken);
        break;
    case Problem::MissingLowSurrogate:
        addError(Code::BadUnicode, "Missing low character in surrogate pair");
        addError(Code::BadUnicode, broken);
        break;
    case Problem::InvalidLowSurrogate:
        addError(Code::BadUnicode, "Invalid low surrogate char");
        addError(Code::BadUnicode, broken);
        break;
    case Problem::LoneLowSurrogate:
        addError(Code::BadUnicode, "Invalid high character in surrogate pair");
        addError(Code::BadUnicode, broken);
        break;
    case Problem::NotUtf8: addError(Code::BadUnicode, broken); break;
    case Problem::EndInsideList: addError(Code::EndOfInput, "End of input while parsing array"); break;
    case Problem::EndInsideMap: addError(Code::EndOfInput, "End of input while parsing object"); break;
    case Problem::TrailingCommaInList: addError(Code::TrailingComma, "Trailing comma disallowed in array"); break;
    case Problem::TrailingCommaInMap: addError(Code::TrailingComma, "Trailing comma disallowed in object"); break;
    case Problem::KeyExpected: addError(Code::Parse, "Object key string expected"); break;
    case Problem::ColonExpected: addError(Code::Parse, "Expected ':' separating key and value"); break;
    // Not raised where commas are optional.
    case Problem::CommaOrListEndExpected:
    case Problem::CommaOrMapEndExpected: addError(Code::Parse, "Unrecognised leading character"); break;
    case Problem::TextAfterValue: addError(Code::Garbage, "Garbage after JSON"); break;
    }
    // A problem inside a key gets the map's own complaint right after the innermost error.
    if (failure.inKey) addError(Code::Parse, "Object key string expected");
    // When the container itself raised the problem, through its punctuation or a key, the first
    // enclosure is that container, so it is skipped. For example, {"a":1,} yields only "Trailing
    // comma disallowed in object", while [{"a":tru}] yields "Expected 'true'", then "Object value
    // expected for key: a", then "Expected value while parsing array".
    const bool raisedByContainer = failure.inKey || JsonReader::isContainerProblem(failure.problem);
    for (std::size_t i = raisedByContainer ? 1 : 0; i < failure.enclosures.size(); ++i) {
        const JsonReader::Enclosure& enclosure = failure.enclosures[i];
        // A map enclosure names the key whose value was being read.
        if (enclosure.isMap)
            addError(Code::Parse, "Object value expected for key: " + enclosure.key);
        else
            addError(Code::Parse, "Expected value while parsing array");
    }
}

}  // namespace tolvane::analytics
