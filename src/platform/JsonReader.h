#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace tolvane::platform {

// The one reader of JSON text in the program: the files a person hands to the
// import, and the analytics service's answers. Texts must be well-formed
// UTF-8; numbers are kept as the exact decimals they spell. A failure says
// what went wrong (a Problem, not a sentence), where (byte offset, line and
// column) and inside which lists and maps, so that each reader of it can say
// it in its own words.
//
// Nesting is followed on the heap, not the machine stack, so even with no
// depth limit no input can overflow it. A reader keeps its working space
// between documents.
class JsonReader {
public:
    // What separates the members of a list or map.
    enum class Commas {
        Required,
        // Optional: "[1 2]" holds two numbers (a trailing comma is still refused).
        Optional,
    };
    // What counts as white space between values.
    enum class Blanks {
        Json,     // space, tab, line feed, carriage return
        CLocale,  // those, vertical tab and form feed
    };
    enum class ByteOrderMark { Skipped, Refused };

    struct Grammar {
        Commas commas = Commas::Required;
        Blanks blanks = Blanks::Json;
        ByteOrderMark byteOrderMark = ByteOrderMark::Skipped;
        std::size_t maxDepth = 64;  // greatest nesting of lists and maps; 0: no limit
    };

    enum class Problem {
        None,
        // Where a value should start
        EndBeforeValue,
        UnexpectedCharacter,
        ExpectedTrue,
        ExpectedFalse,
        ExpectedNull,
        TooDeep,
        // Numbers
        LeadingPlus,
        LeadingZero,
        NoDigitsAfterMinus,
        NoDigitsAfterPoint,
        NoDigitsAfterExponent,
        NumberNotDecimal,
        // Texts
        ControlCharacter,   // byte: the control byte (0 for NUL)
        TextNotClosed,      // the input ends inside the text
        EndAfterBackslash,  // the input ends right after a backslash
        IllegalEscape,      // byte: the byte after the backslash
        MissingHexDigit,
        MissingLowSurrogate,
        InvalidLowSurrogate,
        LoneLowSurrogate,
        NotUtf8,
        // A list's or map's own punctuation: raised by the innermost container itself
        EndInsideList,
        EndInsideMap,
        TrailingCommaInList,
        TrailingCommaInMap,
        KeyExpected,
        ColonExpected,
        CommaOrListEndExpected,
        CommaOrMapEndExpected,
        // After the value
        TextAfterValue,
    };

    // A list or map around the place of a failure.
    struct Enclosure {
        bool isMap = false;
        std::string key;  // in a map, the key of the value being read
    };

    struct Failure {
        Problem problem = Problem::None;
        std::size_t offset = 0;  // in bytes, from 0
        std::size_t line = 1;    // from 1
        std::size_t column = 1;  // in bytes, from 1
        unsigned char byte = 0;  // the byte a problem names (a control byte, an escaped byte)
        bool inKey = false;      // the problem is in a map's key
        // The text ended where the value needed more of it: a text that goes
        // on (a file read a piece at a time) might still hold a value here.
        bool cutShort = false;
        // Innermost first. For a problem of a container's own punctuation the
        // first is that container.
        std::vector<Enclosure> enclosures;
        // What went wrong, in a few English words ("a text is not closed").
        std::string reason;
    };

    struct Result {
        std::optional<Value> value;
        Failure failure;  // when there is no value
    };

    // Documents a person hands over: commas required, a leading byte order
    // mark allowed, 64 levels at most.
    JsonReader() = default;
    explicit JsonReader(Grammar grammar) : grammar_(grammar) {}

    const Grammar& grammar() const { return grammar_; }
    void setGrammar(Grammar grammar) { grammar_ = grammar; }

    // One value with nothing but white space around it.
    Result read(std::string_view text);

    // One value at the start of a text, after white space, and where it ends
    // (`end`): what follows is not looked at. For a reader of many values in
    // a row, such as the records of a list read one at a time. A byte order
    // mark is no value here: it belongs to the start of a document.
    Result readLeading(std::string_view text, std::size_t& end);

    // Whether a problem is one of a list's or map's own punctuation.
    static bool isContainerProblem(Problem problem);
    // The few English words of Failure::reason for a problem, inside a list
    // or map or at the top of a document.
    static const char* reasonOf(Problem problem, bool topLevel);

    // Whether a text is well-formed UTF-8 (no overlong forms, no surrogates).
    static bool isUtf8(std::string_view text);

private:
    // A list or map being read. Its finished members wait on items_ from
    // itemStart on (a map's keys on keys_ from keyStart on) and move into the
    // container, allocated once at its final size, when it closes.
    struct Frame {
        bool isMap = false;
        std::size_t itemStart = 0;
        std::size_t keyStart = 0;
    };

    void startOn(std::string_view text);
    bool readTree();
    bool readScalar();
    bool readString(std::string& out);
    bool readEscape(const char*& p, std::string& out);
    bool readUnicodeEscape(const char*& p, std::string& out);
    bool readHexQuad(const char*& p, unsigned& unit);
    bool readNumber();
    bool readLiteral(std::string_view word, Value value, Problem problem);
    template <typename... Args>
    void deliver(Args&&... args);
    void closeContainer();
    // Fails at `at`; the value was cut short when the text ends there, or when `cutShort` says so.
    bool fail(Problem problem, const char* at, unsigned char byte = 0, bool cutShort = false);
    void skipBlanks();
    Result failed(std::string_view text);

    Grammar grammar_;
    const char* begin_ = nullptr;
    const char* cursor_ = nullptr;
    const char* end_ = nullptr;
    // The opening quotation mark of the text being read.
    const char* textStart_ = nullptr;
    bool readingKey_ = false;
    Failure failure_;
    std::vector<Frame> frames_;
    // The finished members of all open lists and maps, innermost container's last.
    std::vector<Value> items_;
    // The keys of all open maps, innermost map's last; a map whose value is
    // being read has one key more than finished values.
    std::vector<std::string> keys_;
    Value result_;
};

}  // namespace tolvane::platform
