/*
 * Checks the analytics JSON reader and writer. TallyJsonParser turns text into platform Values and
 * keeps an error trace listed innermost first. TallyJsonWriter turns Values, or objects that offer
 * proxyForJson, back into compact, indented or key-sorted text, with a trace of its own. Both
 * sides are tested for exact results and whole error traces, and for nesting limits, including
 * unlimited depth on a thread with a small stack. Round trips, the shared parsing suite under
 * TOLVANE_JSON_SUITE_DIR and the tally-json tool (run as a child process) are covered too. Every
 * parse or write call replaces the previous trace, so each test reads errorTrace() right after the
 * call it checks.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/TallyJsonParser.h"
#include "analytics/TallyJsonWriter.h"

// run() passes the test process's own environment to the spawned tool through this variable.
extern char** environ;

namespace tolvane::analytics {
// gtest finds this overload by argument-dependent lookup, so it must stay in the error type's
// namespace. With it, a failed trace comparison prints each entry as {code, "message"} instead of
// raw object bytes.
void PrintTo(const TallyJsonError& error, std::ostream* os) {
    *os << '{' << error.code << ", \"" << error.message << "\"}";
}
}  // namespace tolvane::analytics

namespace tolvane::platform {
// Failure messages show values as compact JSON.
void PrintTo(const Value& value, std::ostream* os) {
    // A fresh default writer is used for each print. It keeps the 512-level limit and refuses Date
    // and Data, and such values print as the fallback text instead.
    analytics::TallyJsonWriter writer;
    *os << writer.stringWithFragment(value).value_or("<value the writer refuses>");
}
}  // namespace tolvane::platform

namespace {

using tolvane::analytics::TallyJsonBase;
using tolvane::analytics::TallyJsonError;
using tolvane::analytics::TallyJsonParser;
using tolvane::analytics::TallyJsonWriter;
using tolvane::platform::Data;
using tolvane::platform::Date;
using tolvane::platform::Decimal;
using tolvane::platform::Value;
using tolvane::platform::ValueArray;
using tolvane::platform::ValueMap;
using Trace = std::vector<TallyJsonError>;

// Builds a number the way the parser stores one, from decimal text, so that comparisons include
// the exact spelling. A text that Decimal::parse refuses fails the current test and gives a null
// Value, so the case fails visibly instead of crashing.
Value number(std::string_view text) {
    std::optional<Decimal> decimal = Decimal::parse(text);
    EXPECT_TRUE(decimal) << "bad number in test: " << text;
    return decimal ? Value(*decimal) : Value();
}

// A list of values. Spelled out because a braced list holding a single list,
// ValueArray{ValueArray{...}}, is read as a copy by some compilers.
Value list(std::initializer_list<Value> items) { return Value(ValueArray(items)); }

// Copies the keys in the map's own iteration order, which lets tests tell document order from
// sorted order. It calls asMap, so the argument must hold a map.
std::vector<std::string> keysOf(const Value& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map.asMap()) keys.push_back(entry.first);
    return keys;
}

// Zero repetitions give an empty text. Reserving first keeps the 100000-bracket inputs of the
// depth tests from growing the buffer again and again.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Lists nested `depth` deep, built from the inside out so that nothing recurses.
Value nestedLists(std::size_t depth) {
    // The innermost level is an empty list, so depth 1 is [] and depth 3 is [[[]]]. A depth of 0
    // also gives a single empty list, because the loop does not run.
    Value value = ValueArray{};
    for (std::size_t i = 1; i < depth; ++i) {
        ValueArray outer;
        // The inner chain is moved, not copied, so each step adds one level in constant work.
        // Copying would duplicate the whole chain on every pass, which is quadratic at 100000
        // levels.
        outer.push_back(std::move(value));
        value = Value(std::move(outer));
    }
    return value;
}

// Works like nestedLists, but each level is a one-entry map under `key`. For example, depth 3 with
// key "k" writes as {"k":{"k":{}}}, and depth 1 as {}.
Value nestedMaps(std::size_t depth, const std::string& key) {
    Value value = ValueMap{};
    for (std::size_t i = 1; i < depth; ++i) {
        ValueMap outer;
        outer.set(key, std::move(value));
        value = Value(std::move(outer));
    }
    return value;
}

// Runs `work` on a thread whose stack is far too small for a reader or writer
// that recurses once per level of nesting, so such a fault shows at once.
void runOnSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // The stack is 256 KiB. At 100000 levels, a frame of only a few bytes per level already
    // exceeds it, so a recursive reader, writer or destructor crashes instead of passing.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    // The thread receives only a void pointer, so the callable is copied to the heap. The thread
    // deletes it after running it, and it is deleted here only when the thread was never created.
    auto* task = new std::function<void()>(work);
    const int created = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* job = static_cast<std::function<void()>*>(argument);
            (*job)();
            delete job;
            return nullptr;
        },
        task);
    // The attributes are needed only while the thread is created, so they are destroyed at once,
    // whether creation worked or not.
    pthread_attr_destroy(&attributes);
    if (created != 0) delete task;
    ASSERT_EQ(created, 0);
    // Joining before return keeps the caller's locals, which `work` captures by reference, alive
    // for as long as the thread uses them.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// ---------------------------------------------------------------------------
// Reading values

struct ReadCase {
    // The raw text given to fragmentWithString.
    std::string input;
    // The value the text must read to. Value equality is what compares it.
    Value expected;
};

// Whitespace alone may separate list elements and map members, as in [1 2], [3[4]] and {"a":1
// "b":2]. Whitespace includes vertical tab and form feed. "-0" stays a number with its own text.
// Each case uses a new parser, and a success must also leave the trace empty.
TEST(TallyJsonParserTest, ReadsEveryKindOfValue) {
    const ReadCase cases[] = {
        {"true", Value(true)},
        {"false", Value(false)},
        {"null", Value()},
        {"\"\"", Value("")},
        {"\"plain text\"", Value("plain text")},
        {"0", number("0")},
        {"-0", number("-0")},
        {"[]", ValueArray{}},
        {"{}", ValueMap{}},
        {"[1,2]", ValueArray{number("1"), number("2")}},
        {"[1 2]", ValueArray{number("1"), number("2")}},
        {"[1 true]", ValueArray{number("1"), Value(true)}},
        {"[3[4]]", ValueArray{number("3"), ValueArray{number("4")}}},
        {"[ 1 , 2 ,3 ]", ValueArray{number("1"), number("2"), number("3")}},
        {" \t\n\v\f\r[\v]\f\r\n", ValueArray{}},
        {"{\"a\" : 1 , \"b\":[null]}", ValueMap{{"a", number("1")}, {"b", ValueArray{Value()}}}},
        {"{\"a\":1 \"b\":2}", ValueMap{{"a", number("1")}, {"b", number("2")}}},
        {"[[],{},[[]]]", list({list({}), ValueMap{}, list({list({})})})},
        {"{\"\":\"\"}", ValueMap{{"", Value("")}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.input);
        TallyJsonParser parser;
        const std::optional<Value> value = parser.fragmentWithString(c.input);
        // On failure, the whole trace is printed, so the first entry shows where reading stopped.
        ASSERT_TRUE(value) << ::testing::PrintToString(parser.errorTrace());
        EXPECT_EQ(*value, c.expected);
        // A success must leave no trace entry behind, not only return a value.
        EXPECT_TRUE(parser.errorTrace().empty());
    }
}

TEST(TallyJsonParserTest, DecodesTextEscapesAndUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
        {R"("\u0000")", std::string("\0", 1)},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // U+1F600 from its surrogate pair
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\udbff\udfff")", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last character
        {R"("\uE000\uffff")", "\xEE\x80\x80\xEF\xBF\xBF"},
        {"\"\xC3\xA9t\xC3\xA9 \xE6\x97\xB6\xE9\x97\xB4 \xF0\x9F\x98\x80\"",
         "\xC3\xA9t\xC3\xA9 \xE6\x97\xB6\xE9\x97\xB4 \xF0\x9F\x98\x80"},
        {"\"\x7F\"", "\x7F"},
        {R"("run\nrun\"run")", "run\nrun\"run"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        TallyJsonParser parser;
        const std::optional<Value> value = parser.fragmentWithString(input);
        ASSERT_TRUE(value) << ::testing::PrintToString(parser.errorTrace());
        ASSERT_TRUE(value->isString());
        EXPECT_EQ(value->asString(), expected);
    }
}

TEST(TallyJsonParserTest, FindsTheEndOfPlainRunsAtEveryOffset) {
    // Plain runs are scanned several bytes at a time; whatever ends a run must
    // be found wherever it falls within such a block.
    struct Stop {
        // The bytes placed in the text between the quotes.
        std::string json;     // as written in the text
        // The text that read must produce in place of `json`. It is empty when the stop is
        // refused.
        std::string decoded;  // as read, when it is accepted
        // When set, this is the whole trace a refused stop must produce: a single entry.
        std::optional<TallyJsonError> error;
    };
    // Accepted stops are escapes, multi-byte characters, DEL and space. Refused stops are control
    // bytes below 0x20 (a zero byte included), which get code 5 with the byte in hex, and a byte
    // that cannot start UTF-8, which gets code 6.
    const Stop stops[] = {
        {"\\\"", "\"", std::nullopt},
        {"\\\\", "\\", std::nullopt},
        {"\\u00e9", "\xC3\xA9", std::nullopt},
        {"\xC3\xA9", "\xC3\xA9", std::nullopt},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", std::nullopt},
        {"\x7F", "\x7F", std::nullopt},
        {" ", " ", std::nullopt},
        {"\x1F", "", TallyJsonError{5, "Unescaped control character '0x1f'"}},
        {"\n", "", TallyJsonError{5, "Unescaped control character '0xa'"}},
        {std::string(1, '\0'), "", TallyJsonError{5, "Unescaped control character '0x0'"}},
        {"\xFF", "", TallyJsonError{6, "Broken unicode character"}},
    };
    for (const Stop& stop : stops) {
        // The opening quote comes first, so head lengths 0 to 17 put the stop at input offsets 1
        // to 18. The three tail lengths put nothing, a short run or a longer run between the stop
        // and the closing quote.
        for (std::size_t before = 0; before <= 17; ++before) {
            for (const std::size_t after : {std::size_t{0}, std::size_t{3}, std::size_t{11}}) {
                const std::string head(before, 'a'), tail(after, 'z');
                const std::string input = "\"" + head + stop.json + tail + "\"";
                SCOPED_TRACE(::testing::PrintToString(input));
                TallyJsonParser parser;
                const std::optional<Value> value = parser.fragmentWithString(input);
                if (stop.error) {
                    // A refused byte gives no value and exactly one trace entry, wherever it
                    // falls.
                    EXPECT_FALSE(value);
                    EXPECT_EQ(parser.errorTrace(), Trace{*stop.error});
                } else {
                    ASSERT_TRUE(value) << ::testing::PrintToString(parser.errorTrace());
                    // Bytes around the stop must survive unchanged, so an accepted stop is checked
                    // together with its head and tail.
                    EXPECT_EQ(value->asString(), head + stop.decoded + tail);
                }
            }
        }
    }
}

TEST(TallyJsonParserTest, ReadsLongTexts) {
    std::string text;
    // Numbers 0 to 1999 give 6890 digits. Each word adds "word " and a separator (6 bytes), and
    // the 40 indices divisible by 50 add 3 extra bytes. That makes 19010 bytes, with multi-byte
    // characters scattered through it.
    for (int i = 0; i < 2000; ++i) text += "word " + std::to_string(i) + (i % 50 == 0 ? "\xE6\x97\xB6 " : " ");
    TallyJsonParser parser;
    const std::optional<Value> value = parser.fragmentWithString("\"" + text + "\"");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->asString(), text);
}

// Numbers keep their exact source spelling: trailing zeros, exponent case and sign, -0.0, and
// values that a double cannot hold. 9007199254740993 is 2^53 + 1 and 1e400 is beyond double range.
// The writer must echo each text unchanged.
TEST(TallyJsonParserTest, KeepsTheExactTextOfNumbers) {
    const char* const numbers[] = {
        "0.1",
        "-0.0",
        "123456789012345678901234567890",
        "-123456789012345678901234567890.000000000000001",
        "1E-7",
        "-1.5e+10",
        "2.50",
        "1e400",
        "9007199254740993",
    };
    for (const char* text : numbers) {
        SCOPED_TRACE(text);
        TallyJsonParser parser;
        const std::optional<Value> value = parser.fragmentWithString(text);
        ASSERT_TRUE(value);
        ASSERT_TRUE(value->isNumber());
        EXPECT_EQ(value->asNumber().text(), text);

        TallyJsonWriter writer;
        // The writer reproduces the stored text, so a number that has been read writes back with
        // its original spelling.
        EXPECT_EQ(writer.stringWithFragment(*value), std::string(text));
    }
}

// A repeated key takes its last value but stays where it first appeared. So "a" ends as "last" in
// first place, and "b" as an empty list in second place. No duplicate entries remain.
TEST(TallyJsonParserTest, RepeatedKeyKeepsLastValueInFirstPlace) {
    TallyJsonParser parser;
    const std::optional<Value> value = parser.objectWithString(R"({"a":1,"b":2,"a":{"c":3},"b":[],"a":"last"})");
    ASSERT_TRUE(value);
    EXPECT_EQ(keysOf(*value), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*value->asMap().find("a"), Value("last"));
    EXPECT_EQ(*value->asMap().find("b"), Value(ValueArray{}));
}

// Keys come back in document order, not sorted, and an empty key is an ordinary key.
TEST(TallyJsonParserTest, KeepsKeysInDocumentOrder) {
    TallyJsonParser parser;
    const std::optional<Value> value = parser.objectWithString(R"({"zeta":1,"alpha":2,"mid":3,"":4})");
    ASSERT_TRUE(value);
    EXPECT_EQ(keysOf(*value), (std::vector<std::string>{"zeta", "alpha", "mid", ""}));
}

// objectWithString accepts only a top-level list or map. A scalar is read fully and then refused
// with the single entry {4, "Valid fragment, but not JSON"}, while fragmentWithString accepts the
// same text.
TEST(TallyJsonParserTest, ObjectWithStringAcceptsOnlyMapsAndLists) {
    const std::pair<std::string, bool> cases[] = {
        {"[]", true}, {" {\"a\":[]} ", true}, {"1", false}, {"\"text\"", false}, {"null", false}, {"true", false},
    };
    for (const auto& [input, accepted] : cases) {
        SCOPED_TRACE(input);
        TallyJsonParser parser;
        const std::optional<Value> value = parser.objectWithString(input);
        EXPECT_EQ(value.has_value(), accepted);
        // The expected trace is chosen per case: empty for accepted texts, and the one not-JSON
        // entry for scalars.
        EXPECT_EQ(parser.errorTrace(), (accepted ? Trace{} : Trace{{4, "Valid fragment, but not JSON"}}));
        // The same text is a valid fragment either way.
        EXPECT_TRUE(parser.fragmentWithString(input));
    }
}

// ---------------------------------------------------------------------------
// Reading errors: the whole trace, innermost first

struct ErrorCase {
    // The text to read, and the full trace it must leave behind.
    std::string input;
    // Entries are innermost first: where reading stopped, then each list or map that held it.
    Trace trace;
};

// A list adds this context above any element that fails to read. A trailing comma or the end of
// input inside the list produces its own single entry instead.
constexpr const char* kExpectedValueInArray = "Expected value while parsing array";
constexpr const char* kBroken = "Broken unicode character";

// Each case pairs an input with its whole trace. "True" fails at the leading character, but "trUe"
// fails the literal check. A byte-order mark is not whitespace. A text cut off before its closing
// quote is reported like an embedded zero byte, as an unescaped control character '0x0'. A
// backslash at the very end has its own end-of-input message.
std::vector<ErrorCase> readErrorCases() {
    // A bad hex quad gives three entries, and a surrogate problem gives two. In a map, a key that
    // fails adds "Object key string expected", and a value that fails adds "Object value expected
    // for key: <key>". Anything but whitespace after a complete value, a trailing zero byte
    // included, is reported as garbage.
    return {
        // Start of a value
        {"", {{11, "Unexpected end of string"}}},
        {" \n\t", {{11, "Unexpected end of string"}}},
        {"x", {{3, "Unrecognised leading character"}}},
        {"'a'", {{3, "Unrecognised leading character"}}},
        {"\xEF\xBB\xBF{}", {{3, "Unrecognised leading character"}}},  // a byte-order mark is not white space
        {"tru", {{3, "Expected 'true'"}}},
        {"True", {{3, "Unrecognised leading character"}}},
        {"trUe", {{3, "Expected 'true'"}}},
        {"fals", {{3, "Expected 'false'"}}},
        {"nil", {{3, "Expected 'null'"}}},
        // Numbers
        {"+1", {{2, "Leading + disallowed in number"}}},
        {"-", {{2, "No digits after initial minus"}}},
        {"-x", {{2, "No digits after initial minus"}}},
        {"- 1", {{2, "No digits after initial minus"}}},
        {"01", {{2, "Leading 0 disallowed in number"}}},
        {"-012", {{2, "Leading 0 disallowed in number"}}},
        {"1.", {{2, "No digits after decimal point"}}},
        {"1.e5", {{2, "No digits after decimal point"}}},
        {"1e", {{2, "No digits after exponent"}}},
        {"1E+", {{2, "No digits after exponent"}}},
        {"1e-x", {{2, "No digits after exponent"}}},
        {".5", {{3, "Unrecognised leading character"}}},
        // Texts
        {"\"a\x01\"", {{5, "Unescaped control character '0x1'"}}},
        {"\"a\x1F\"", {{5, "Unescaped control character '0x1f'"}}},
        {"\"tab\there\"", {{5, "Unescaped control character '0x9'"}}},
        {std::string("\"a\0b\"", 5), {{5, "Unescaped control character '0x0'"}}},
        {"\"no end", {{5, "Unescaped control character '0x0'"}}},
        {"\"", {{5, "Unescaped control character '0x0'"}}},
        {"\"\\x\"", {{8, "Illegal escape sequence '0x78'"}}},
        {"\"\\U0041\"", {{8, "Illegal escape sequence '0x55'"}}},
        {"\"\\'\"", {{8, "Illegal escape sequence '0x27'"}}},
        {"\"\\\xC3\xA9\"", {{8, "Illegal escape sequence '0xc3'"}}},
        {"\"\\", {{11, "Unexpected EOF while parsing string"}}},
        {"\"abc\\", {{11, "Unexpected EOF while parsing string"}}},
        // \u escapes and surrogates
        {R"("\u12")", {{6, "Missing hex digit in quad"}, {6, "Missing hex quad"}, {6, kBroken}}},
        {R"("\u12G4")", {{6, "Missing hex digit in quad"}, {6, "Missing hex quad"}, {6, kBroken}}},
        {"\"\\u", {{6, "Missing hex digit in quad"}, {6, "Missing hex quad"}, {6, kBroken}}},
        {R"("\ud83d")", {{6, "Missing low character in surrogate pair"}, {6, kBroken}}},
        {R"("\ud83dx")", {{6, "Missing low character in surrogate pair"}, {6, kBroken}}},
        {R"("\ud83d\n")", {{6, "Missing low character in surrogate pair"}, {6, kBroken}}},
        {R"("\ud83d \ude00")", {{6, "Missing low character in surrogate pair"}, {6, kBroken}}},
        {R"("\ud83d\u0041")", {{6, "Invalid low surrogate char"}, {6, kBroken}}},
        {R"("\ud83d\ud83d")", {{6, "Invalid low surrogate char"}, {6, kBroken}}},
        {R"("\ud83d\u12")", {{6, "Missing hex digit in quad"}, {6, "Missing hex quad"}, {6, kBroken}}},
        {R"("\ude00")", {{6, "Invalid high character in surrogate pair"}, {6, kBroken}}},
        {R"("\uDFFF\ud83d")", {{6, "Invalid high character in surrogate pair"}, {6, kBroken}}},
        // Bytes that are not UTF-8
        {"\"\xFF\"", {{6, kBroken}}},
        {"\"\x80\"", {{6, kBroken}}},
        {"\"\xC0\xAF\"", {{6, kBroken}}},          // overlong "/"
        {"\"\xE0\x80\xAF\"", {{6, kBroken}}},      // overlong "/"
        {"\"\xED\xA0\x80\"", {{6, kBroken}}},      // U+D800 encoded directly
        {"\"\xF4\x90\x80\x80\"", {{6, kBroken}}},  // beyond U+10FFFF
        {"\"\xE2\x82\"", {{6, kBroken}}},          // cut short
        {"\"\xE2\x82", {{6, kBroken}}},
        // Lists
        {"[", {{11, "End of input while parsing array"}}},
        {"[1", {{11, "End of input while parsing array"}}},
        {"[1,", {{11, "End of input while parsing array"}}},
        {"[1, \n", {{11, "End of input while parsing array"}}},
        {"[1,]", {{9, "Trailing comma disallowed in array"}}},
        {"[1, ]", {{9, "Trailing comma disallowed in array"}}},
        {"[,]", {{3, "Unrecognised leading character"}, {3, kExpectedValueInArray}}},
        {"[1,,2]", {{3, "Unrecognised leading character"}, {3, kExpectedValueInArray}}},
        {"[1}", {{3, "Unrecognised leading character"}, {3, kExpectedValueInArray}}},
        {"[-]", {{2, "No digits after initial minus"}, {3, kExpectedValueInArray}}},
        {"[\"a]", {{5, "Unescaped control character '0x0'"}, {3, kExpectedValueInArray}}},
        // Maps
        {"{", {{11, "End of input while parsing object"}}},
        {"{ ", {{11, "End of input while parsing object"}}},
        {"{\"a\":1", {{11, "End of input while parsing object"}}},
        {"{\"a\":1,", {{11, "End of input while parsing object"}}},
        {"{\"a\":1,}", {{9, "Trailing comma disallowed in object"}}},
        {"{\"a\":1 , }", {{9, "Trailing comma disallowed in object"}}},
        {"{1:2}", {{3, "Object key string expected"}}},
        {"{a:2}", {{3, "Object key string expected"}}},
        {"{,}", {{3, "Object key string expected"}}},
        {"{\"a\\x\":1}", {{8, "Illegal escape sequence '0x78'"}, {3, "Object key string expected"}}},
        {"{\"a", {{5, "Unescaped control character '0x0'"}, {3, "Object key string expected"}}},
        {"{\"a\" 1}", {{3, "Expected ':' separating key and value"}}},
        {"{\"a\"", {{3, "Expected ':' separating key and value"}}},
        {"{\"a\"::1}", {{3, "Unrecognised leading character"}, {3, "Object value expected for key: a"}}},
        {"{\"a\":}", {{3, "Unrecognised leading character"}, {3, "Object value expected for key: a"}}},
        {"{\"a\":", {{11, "Unexpected end of string"}, {3, "Object value expected for key: a"}}},
        {"{\"x\":1,\"long key\":tru}", {{3, "Expected 'true'"}, {3, "Object value expected for key: long key"}}},
        // Chains through several containers, innermost first
        {"[[1,]]", {{9, "Trailing comma disallowed in array"}, {3, kExpectedValueInArray}}},
        {"[[[", {{11, "End of input while parsing array"}, {3, kExpectedValueInArray}, {3, kExpectedValueInArray}}},
        {R"({"a":[{"b":"\q"}]})",
         {{8, "Illegal escape sequence '0x71'"},
          {3, "Object value expected for key: b"},
          {3, kExpectedValueInArray},
          {3, "Object value expected for key: a"}}},
        {R"({"k":{"x" 1}})", {{3, "Expected ':' separating key and value"}, {3, "Object value expected for key: k"}}},
        {R"([{"a":1 "b"}])", {{3, "Expected ':' separating key and value"}, {3, kExpectedValueInArray}}},
        {R"({"a":{"b":1},"c":{"d":[1,}]}})",
         {{3, "Unrecognised leading character"},
          {3, kExpectedValueInArray},
          {3, "Object value expected for key: d"},
          {3, "Object value expected for key: c"}}},
        {R"({"a":{"b\u12":1}})",
         {{6, "Missing hex digit in quad"},
          {6, "Missing hex quad"},
          {6, kBroken},
          {3, "Object key string expected"},
          {3, "Object value expected for key: a"}}},
        // After the value
        {"1 2", {{10, "Garbage after JSON"}}},
        {"[] x", {{10, "Garbage after JSON"}}},
        {"{}}", {{10, "Garbage after JSON"}}},
        {"[][]", {{10, "Garbage after JSON"}}},
        {"truex", {{10, "Garbage after JSON"}}},
        {"0x1", {{10, "Garbage after JSON"}}},
        {std::string("[]\0", 3), {{10, "Garbage after JSON"}}},
    };
}

// The whole trace is compared, so a missing or extra context entry fails as surely as a wrong
// message.
TEST(TallyJsonParserTest, ReportsEachErrorWithItsChain) {
    for (const ErrorCase& c : readErrorCases()) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        TallyJsonParser parser;
        EXPECT_FALSE(parser.fragmentWithString(c.input));
        EXPECT_EQ(parser.errorTrace(), c.trace);
    }
}

TEST(TallyJsonParserTest, ObjectWithStringReportsTheSameErrorsAsFragments) {
    // A text that fails as a fragment fails the same way as an object: the
    // "not JSON" check comes only after a value was read completely.
    for (const ErrorCase& c : readErrorCases()) {
        // Raw bytes are printed as escapes, so control bytes and invalid UTF-8 in the input stay
        // readable in failure output.
        SCOPED_TRACE(::testing::PrintToString(c.input));
        TallyJsonParser parser;
        EXPECT_FALSE(parser.objectWithString(c.input));
        EXPECT_EQ(parser.errorTrace(), c.trace);
    }
}

// The four entries are: missing low surrogate, broken unicode, the list's context, and the context
// of key a. Every entry must carry the same domain text.
TEST(TallyJsonParserTest, ErrorsCarryTheJsonDomain) {
    TallyJsonParser parser;
    ASSERT_FALSE(parser.fragmentWithString(R"({"a":["\ud83d"]})"));
    ASSERT_EQ(parser.errorTrace().size(), 4u);
    for (const TallyJsonError& error : parser.errorTrace()) EXPECT_EQ(error.domain, "org.Kelvora.JSON.ErrorDomain");
}

// Having no input at all, through nullopt or a null character pointer, gives the single code-12
// entry from either method. An empty string_view counts as text and fails as input that ends
// before any value.
TEST(TallyJsonParserTest, NoInputIsItsOwnError) {
    const Trace nil{{12, "Input was 'nil'"}};
    TallyJsonParser parser;
    EXPECT_FALSE(parser.fragmentWithString(std::nullopt));
    EXPECT_EQ(parser.errorTrace(), nil);
    EXPECT_FALSE(parser.objectWithString(std::nullopt));
    EXPECT_EQ(parser.errorTrace(), nil);
    // A null const char* takes the pointer overloads, which must treat it as no input, not as
    // empty text.
    const char* noText = nullptr;
    EXPECT_FALSE(parser.fragmentWithString(noText));
    EXPECT_EQ(parser.errorTrace(), nil);
    EXPECT_FALSE(parser.objectWithString(noText));
    EXPECT_EQ(parser.errorTrace(), nil);
    // Empty text is text: it ends before any value.
    EXPECT_FALSE(parser.fragmentWithString(std::string_view()));
    EXPECT_EQ(parser.errorTrace(), (Trace{{11, "Unexpected end of string"}}));
}

// Each call resets the trace. The "[[x]]" failure is replaced by the next call's trace.
// objectWithString("tru") fails while reading, before its not-JSON check, so its trace holds only
// the literal error.
TEST(TallyJsonParserTest, EachCallStartsAFreshTrace) {
    TallyJsonParser parser;
    EXPECT_FALSE(parser.fragmentWithString("[1,]"));
    EXPECT_EQ(parser.errorTrace().size(), 1u);
    EXPECT_TRUE(parser.fragmentWithString("[1]"));
    EXPECT_TRUE(parser.errorTrace().empty());
    EXPECT_FALSE(parser.fragmentWithString("[[x]]"));
    EXPECT_FALSE(parser.objectWithString("tru"));
    EXPECT_EQ(parser.errorTrace(), (Trace{{3, "Expected 'true'"}}));
}

TEST(TallyJsonParserTest, ReaderCanBeUsedAgainAfterAFailureDeepInside) {
    // A failure deep inside leaves nothing of the failed document behind.
    TallyJsonParser parser;
    // Reading stops at x, which is inside a map inside a list inside a map. The next call must
    // then read its own document without any leftover entries or values.
    EXPECT_FALSE(parser.objectWithString(R"({"a":[1,2,{"b":[3,4,x]}]})"));
    const std::optional<Value> value = parser.objectWithString(R"({"c":[5]})");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, Value(ValueMap{{"c", ValueArray{number("5")}}}));
}

// ---------------------------------------------------------------------------
// Nesting limits

struct DepthCase {
    // 0 means no limit. The parser and the writer both take this value through setMaxDepth.
    std::size_t maxDepth;
    // The number of nested containers in the input, counting the outermost as 1.
    std::size_t depth;
    // Depth equal to the limit is accepted, and one level more is refused. Any depth is accepted
    // with the limit at 0.
    bool accepted;
};

constexpr DepthCase kDepthCases[] = {
    {TallyJsonBase::defaultMaxDepth, 512, true},
    {TallyJsonBase::defaultMaxDepth, 513, false},
    {1, 1, true},
    {1, 2, false},
    {3, 3, true},
    {3, 4, false},
    {0, 2000, true},
};

// The parser and the writer both start with the same default limit.
TEST(TallyJsonDepthTest, DefaultMaxDepthIs512) {
    EXPECT_EQ(TallyJsonParser().maxDepth(), 512u);
    EXPECT_EQ(TallyJsonWriter().maxDepth(), 512u);
}

TEST(TallyJsonDepthTest, ReaderLimitsNestedLists) {
    for (const DepthCase& c : kDepthCases) {
        SCOPED_TRACE(::testing::Message() << "maxDepth " << c.maxDepth << ", depth " << c.depth);
        TallyJsonParser parser;
        parser.setMaxDepth(c.maxDepth);
        // For example, depth 3 gives [[[]]].
        const std::string text = repeat("[", c.depth) + repeat("]", c.depth);
        std::optional<Value> value = parser.objectWithString(text);
        EXPECT_EQ(value.has_value(), c.accepted);
        if (value) {
            TallyJsonWriter writer;
            // The writer's limit is lifted here so that the 2000-level case, accepted by a parser
            // with no limit, can be written back and compared.
            writer.setMaxDepth(0);
            EXPECT_EQ(writer.stringWithObject(*value), text);
            value = {};
            continue;
        }
        // The limit is reported where it was crossed; every list around it adds its context.
        const Trace& trace = parser.errorTrace();
        // The list that would be level maxDepth+1 reports the limit, and each of the maxDepth
        // lists around it adds its context. With a limit of 3 and depth 4, that is 1 + 3 = 4
        // entries.
        ASSERT_EQ(trace.size(), c.maxDepth + 1);
        EXPECT_EQ(trace.front(), (TallyJsonError{7, "Nested too deep"}));
        for (std::size_t i = 1; i < trace.size(); ++i) EXPECT_EQ(trace[i], (TallyJsonError{3, kExpectedValueInArray}));
    }
}

TEST(TallyJsonDepthTest, ReaderLimitsNestedMaps) {
    for (const DepthCase& c : kDepthCases) {
        SCOPED_TRACE(::testing::Message() << "maxDepth " << c.maxDepth << ", depth " << c.depth);
        TallyJsonParser parser;
        parser.setMaxDepth(c.maxDepth);
        // depth-1 wrapping maps plus an innermost {}. Depth 1 is just {}, and depth 2 is {"k":{}}.
        const std::string text = repeat("{\"k\":", c.depth - 1) + "{}" + repeat("}", c.depth - 1);
        std::optional<Value> value = parser.objectWithString(text);
        EXPECT_EQ(value.has_value(), c.accepted);
        if (value) {
            value = {};
            continue;
        }
        const Trace& trace = parser.errorTrace();
        // The same count as for lists, but each map around the limit adds a key context for "k".
        ASSERT_EQ(trace.size(), c.maxDepth + 1);
        EXPECT_EQ(trace.front(), (TallyJsonError{7, "Nested too deep"}));
        for (std::size_t i = 1; i < trace.size(); ++i) {
            EXPECT_EQ(trace[i], (TallyJsonError{3, "Object value expected for key: k"}));
        }
    }
}

// A failure in a list adds nothing to the trace when writing. A failure in a map adds "Unsupported
// value for key key in object" for each map around the level that crossed the limit.
TEST(TallyJsonDepthTest, WriterLimitsNesting) {
    for (const DepthCase& c : kDepthCases) {
        SCOPED_TRACE(::testing::Message() << "maxDepth " << c.maxDepth << ", depth " << c.depth);
        TallyJsonWriter writer;
        writer.setMaxDepth(c.maxDepth);

        Value lists = nestedLists(c.depth);
        const std::optional<std::string> listText = writer.stringWithObject(lists);
        EXPECT_EQ(listText.has_value(), c.accepted);
        if (listText) {
            EXPECT_EQ(*listText, repeat("[", c.depth) + repeat("]", c.depth));
        } else {
            // Lists add no context of their own when writing.
            EXPECT_EQ(writer.errorTrace(), (Trace{{7, "Nested too deep"}}));
        }

        // "key" is the map key, so the context message shows the word key twice.
        Value maps = nestedMaps(c.depth, "key");
        const std::optional<std::string> mapText = writer.stringWithObject(maps);
        EXPECT_EQ(mapText.has_value(), c.accepted);
        if (!mapText) {
            const Trace& trace = writer.errorTrace();
            ASSERT_EQ(trace.size(), c.maxDepth + 1);
            EXPECT_EQ(trace.front(), (TallyJsonError{7, "Nested too deep"}));
            for (std::size_t i = 1; i < trace.size(); ++i) {
                EXPECT_EQ(trace[i], (TallyJsonError{1, "Unsupported value for key key in object"}));
            }
        }
        // The nested values are released inside the loop so that each case also destroys its own
        // deep chain.
        lists = {};
        maps = {};
    }
}

// Reading, writing and destroying 100000 levels must all avoid recursion, so everything runs on
// the small-stack thread with both limits off.
TEST(TallyJsonDepthTest, UnlimitedDepthDoesNotUseTheMachineStack) {
    constexpr std::size_t depth = 100000;
    const std::string lists = repeat("[", depth) + repeat("]", depth);
    // Map and list alternate for 50000 levels each, 100000 in all, around a single 0.
    const std::string mixed = repeat("{\"a\":[", depth / 2) + "0" + repeat("]}", depth / 2);

    // Results are stored here and checked only after the thread has been joined, so no gtest
    // assertion fails from inside the small-stack thread.
    struct Outcome {
        bool listsRead = false, mixedRead = false, unclosedFailed = false, garbageFailed = false;
        bool innerFailed = false, builtWritten = false;
        std::string listsWritten, mixedWritten, builtText;
        std::size_t unclosedTraceSize = 0;
    } outcome;

    // Captures by reference. runOnSmallStack joins before returning, so the captured locals stay
    // alive throughout.
    runOnSmallStack([&] {
        TallyJsonParser parser;
        parser.setMaxDepth(0);
        TallyJsonWriter writer;
        writer.setMaxDepth(0);

        if (std::optional<Value> value = parser.objectWithString(lists)) {
            outcome.listsRead = true;
            // If the writer fails, this gives an empty text, so the failure shows as a mismatch
            // below instead of stopping the thread.
            outcome.listsWritten = writer.stringWithObject(*value).value_or("");
            value = {};
        }
        if (std::optional<Value> value = parser.objectWithString(mixed)) {
            outcome.mixedRead = true;
            outcome.mixedWritten = writer.stringWithObject(*value).value_or("");
            value = {};
        }
        // Failures must drop what was read so far without recursing either:
        // an unclosed document, a complete one followed by garbage, and a
        // complete deep element followed by a bad one.
        outcome.unclosedFailed = !parser.objectWithString(repeat("[", depth));
        // This trace has 100000 entries: one for the end of input, plus a context for each of the
        // 99999 lists around it.
        outcome.unclosedTraceSize = parser.errorTrace().size();
        // A complete document followed by garbage must also discard the deep value it has already
        // read.
        outcome.garbageFailed = !parser.objectWithString(lists + " x");
        // The deep first element reads completely, the bad one after it fails, and the finished
        // chain must be dropped without recursion.
        outcome.innerFailed = !parser.objectWithString("[" + lists + ",x]");

        // The deep map chain is built without the parser, so the writer alone is tested on it.
        Value built = nestedMaps(depth, "m");
        if (std::optional<std::string> text = writer.stringWithObject(built)) {
            outcome.builtWritten = true;
            outcome.builtText = std::move(*text);
        }
        built = {};
    });

    EXPECT_TRUE(outcome.listsRead);
    // This uses a plain comparison instead of EXPECT_EQ so that a failure prints a short message,
    // not two 200000-byte texts.
    EXPECT_TRUE(outcome.listsWritten == lists) << "lists written back differ";
    EXPECT_TRUE(outcome.mixedRead);
    EXPECT_TRUE(outcome.mixedWritten == mixed) << "maps and lists written back differ";
    EXPECT_TRUE(outcome.unclosedFailed);
    // Matches the count traced at the unclosed read: one end-of-input entry plus 99999 list
    // contexts.
    EXPECT_EQ(outcome.unclosedTraceSize, depth);  // the end of input, and one context per list around it
    EXPECT_TRUE(outcome.garbageFailed);
    EXPECT_TRUE(outcome.innerFailed);
    EXPECT_TRUE(outcome.builtWritten);
    EXPECT_TRUE(outcome.builtText == repeat("{\"m\":", depth - 1) + "{}" + repeat("}", depth - 1))
        << "deep maps written wrongly";
}

// Assigning an empty value to a nested value releases all of it and leaves null.
TEST(TallyJsonDepthTest, ReleaseEmptiesAValue) {
    Value value = ValueMap{{"a", ValueArray{ValueMap{{"b", ValueArray{number("1")}}}, Value("x")}}, {"c", Value(true)}};
    value = {};
    EXPECT_TRUE(value.isNull());
}

// ---------------------------------------------------------------------------
// Writing

struct WriteCase {
    // The value to write, either as built or read back from text.
    Value value;
    std::string expected;
};

// Compact output has no spaces, and map keys stay in insertion order. For containers,
// stringWithObject and stringWithFragment must give the same text and leave an empty trace.
TEST(TallyJsonWriterTest, WritesCompactText) {
    const WriteCase cases[] = {
        {ValueArray{}, "[]"},
        {ValueMap{}, "{}"},
        {ValueArray{Value(true), Value(false), Value(), number("1"), number("0")}, "[true,false,null,1,0]"},
        {ValueMap{{"b", number("1")}, {"a", ValueArray{Value(true)}}}, R"({"b":1,"a":[true]})"},
        {ValueMap{{"on", Value(true)}, {"off", Value(false)}}, R"({"on":true,"off":false})"},
        {list({list({}), ValueMap{}, list({list({Value("x")})})}), R"([[],{},[["x"]]])"},
        {ValueArray{Value(std::int64_t{-42}), Value(2.5), number("1e-7")}, "[-42,2.5,1e-7]"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.expected);
        TallyJsonWriter writer;
        EXPECT_EQ(writer.stringWithObject(c.value), c.expected);
        EXPECT_EQ(writer.stringWithFragment(c.value), c.expected);
        EXPECT_TRUE(writer.errorTrace().empty());
    }
}

// Scalars are written only as fragments. The decimal cases keep their exact text, and Value(7) is
// written from an integer.
TEST(TallyJsonWriterTest, WritesFragments) {
    const WriteCase cases[] = {
        {Value(true), "true"},  {Value(false), "false"},
        {Value(), "null"},      {Value("text"), "\"text\""},
        {number("0.1"), "0.1"}, {number("123456789012345678901234567890"), "123456789012345678901234567890"},
        {Value(7), "7"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.expected);
        TallyJsonWriter writer;
        EXPECT_EQ(writer.stringWithFragment(c.value), c.expected);
    }
}

TEST(TallyJsonWriterTest, EscapesOnlyWhatTextCannotCarry) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", R"("plain")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"\x01", R"("\u0001")"},
        {"\x1F", R"("\u001f")"},
        {"\x0B", R"("\u000b")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"/", R"("/")"},
        {"\x7F", "\"\x7F\""},
        {"\xC3\xA9 \xE6\x97\xB6 \xF0\x9F\x98\x80", "\"\xC3\xA9 \xE6\x97\xB6 \xF0\x9F\x98\x80\""},
        {"line one\nline \"two\"\\end", R"("line one\nline \"two\"\\end")"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(expected);
        TallyJsonWriter writer;
        EXPECT_EQ(writer.stringWithFragment(Value(text)), expected);
        // Keys are texts too.
        EXPECT_EQ(writer.stringWithObject(ValueMap{{text, Value(true)}}), "{" + expected + ":true}");
    }
}

// The character comes after 0 to 9 plain bytes and again after "zz". This checks that escapes are
// found both at the end of a longer plain run and after a short one.
TEST(TallyJsonWriterTest, EscapesAtEveryOffset) {
    const std::pair<std::string, std::string> escapes[] = {
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\x01", "\\u0001"},
        {"\t", "\\t"},
    };
    for (const auto& [character, escaped] : escapes) {
        for (std::size_t before = 0; before <= 9; ++before) {
            const std::string head(before, 'a');
            SCOPED_TRACE(::testing::PrintToString(head + character));
            TallyJsonWriter writer;
            EXPECT_EQ(writer.stringWithFragment(Value(head + character + "zz" + character)),
                      "\"" + head + escaped + "zz" + escaped + "\"");
        }
    }
}

// A byte that cannot be used as UTF-8 becomes U+FFFD, which is EF BF BD. In these cases each such
// byte gets its own replacement, so the cut two-byte sequence gives two.
TEST(TallyJsonWriterTest, WritesBytesThatAreNotUtf8AsReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"a\xFF" "b", "\"a" + replacement + "b\""},
        {"\xB6\xC1", "\"" + replacement + replacement + "\""},
        {"cut \xE6\x97", "\"cut " + replacement + replacement + "\""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(expected);
        TallyJsonWriter writer;
        EXPECT_EQ(writer.stringWithFragment(Value(text)), expected);
        EXPECT_EQ(writer.stringWithObject(ValueMap{{text, Value(true)}}), "{" + expected + ":true}");
        // What the service is sent is always JSON it can read.
        TallyJsonParser parser;
        // The text written from invalid bytes must itself read as valid JSON.
        EXPECT_TRUE(parser.fragmentWithString(writer.stringWithFragment(Value(text)).value_or("")));
    }
}

// Each level indents two spaces, and keys are followed by " : ". Empty containers stay on one
// line, a scalar fragment is unchanged, and there is no trailing newline.
TEST(TallyJsonWriterTest, HumanReadableLayout) {
    const WriteCase cases[] = {
        {ValueArray{}, "[]"},
        {ValueMap{}, "{}"},
        {Value("x"), "\"x\""},
        {ValueArray{number("1")}, "[\n  1\n]"},
        {ValueArray{number("1"), ValueArray{}, ValueMap{}, ValueArray{number("2"), Value(false)}},
         "[\n  1,\n  [],\n  {},\n  [\n    2,\n    false\n  ]\n]"},
        {ValueMap{{"a", ValueMap{{"b", ValueArray{Value(true)}}}}, {"c", Value("x")}},
         "{\n  \"a\" : {\n    \"b\" : [\n      true\n    ]\n  },\n  \"c\" : \"x\"\n}"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.expected);
        TallyJsonWriter writer;
        writer.setHumanReadable(true);
        EXPECT_TRUE(writer.humanReadable());
        EXPECT_EQ(writer.stringWithFragment(c.value), c.expected);
    }
}

// Sorting compares key bytes, so "B" comes before "a", "a" before "aa" before "b", and a key
// starting with byte 0xC3 comes last. Maps nested inside maps and inside lists are sorted too.
// Without sorting, insertion order is kept.
TEST(TallyJsonWriterTest, SortKeysOrdersEveryMapByText) {
    const Value value = ValueMap{
        {"b", number("1")},
        {"\xC3\xA9", number("2")},
        {"a", ValueMap{{"z", Value()}, {"y", ValueArray{ValueMap{{"q", number("3")}, {"p", number("4")}}}}}},
        {"B", number("5")},
        {"aa", number("6")},
    };
    struct {
        bool sortKeys, humanReadable;
        std::string expected;
    } const cases[] = {
        {false, false, R"({"b":1,"é":2,"a":{"z":null,"y":[{"q":3,"p":4}]},"B":5,"aa":6})"},
        {true, false, R"({"B":5,"a":{"y":[{"p":4,"q":3}],"z":null},"aa":6,"b":1,"é":2})"},
        {true, true,
         "{\n  \"B\" : 5,\n  \"a\" : {\n    \"y\" : [\n      {\n        \"p\" : 4,\n        \"q\" : 3\n      }\n    "
         "],\n"
         "    \"z\" : null\n  },\n  \"aa\" : 6,\n  \"b\" : 1,\n  \"é\" : 2\n}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        TallyJsonWriter writer;
        writer.setSortKeys(c.sortKeys);
        writer.setHumanReadable(c.humanReadable);
        // Asking the writer for its setting returns the value just set.
        EXPECT_EQ(writer.sortKeys(), c.sortKeys);
        EXPECT_EQ(writer.stringWithObject(value), c.expected);
    }
}

// Date and Data have no JSON form. A failure inside a list adds no entry. A failure inside a map
// adds one key context per enclosing map, naming the key whose value failed, which is what the
// sorted case checks.
TEST(TallyJsonWriterTest, ReportsValuesWithoutJsonForm) {
    const Value date = Date{1700000000};
    const Value data = Data{1, 2, 3};
    const std::string dateMessage = "JSON serialisation not supported for Date";
    const std::string dataMessage = "JSON serialisation not supported for Data";
    struct {
        Value value;
        bool sortKeys;
        Trace trace;
    } const cases[] = {
        {date, false, {{1, dateMessage}}},
        {data, false, {{1, dataMessage}}},
        {ValueArray{number("1"), ValueArray{date}}, false, {{1, dateMessage}}},
        {ValueMap{{"when", date}}, false, {{1, dateMessage}, {1, "Unsupported value for key when in object"}}},
        {ValueMap{{"a", ValueArray{ValueMap{{"ok", Value(true)}, {"b", data}}}}},
         false,
         {{1, dataMessage},
          {1, "Unsupported value for key b in object"},
          {1, "Unsupported value for key a in object"}}},
        // With sorted keys the key named is still the one whose value failed.
        {ValueMap{{"z", number("1")}, {"m", ValueMap{{"y", Value()}, {"x", date}}}, {"a", number("2")}},
         true,
         {{1, dateMessage},
          {1, "Unsupported value for key x in object"},
          {1, "Unsupported value for key m in object"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.trace));
        TallyJsonWriter writer;
        writer.setSortKeys(c.sortKeys);
        EXPECT_FALSE(writer.stringWithFragment(c.value));
        EXPECT_EQ(writer.errorTrace(), c.trace);
    }
}

// stringWithObject refuses any top-level value that is not a list or map with the single code-4
// entry, before looking further. A Date or Data at the top level gives this entry, not its own
// message.
TEST(TallyJsonWriterTest, StringWithObjectRefusesOtherValues) {
    const Value values[] = {Value(true), Value(), Value("x"), number("1"), Value(Date{0}), Value(Data{})};
    for (const Value& value : values) {
        TallyJsonWriter writer;
        // A failed call before must not leak into the trace.
        EXPECT_FALSE(writer.stringWithFragment(ValueArray{Date{1}}));
        EXPECT_FALSE(writer.stringWithObject(value));
        EXPECT_EQ(writer.errorTrace(), (Trace{{4, "Not valid type for JSON"}}));
    }
}

// The failed call leaves two entries: the Date message and the context for key a.
TEST(TallyJsonWriterTest, EachCallStartsAFreshTrace) {
    TallyJsonWriter writer;
    EXPECT_FALSE(writer.stringWithFragment(ValueMap{{"a", Date{}}}));
    EXPECT_EQ(writer.errorTrace().size(), 2u);
    EXPECT_TRUE(writer.stringWithFragment(ValueMap{{"a", Value(true)}}));
    // A following success clears the trace.
    EXPECT_TRUE(writer.errorTrace().empty());
}

// The writer writes a type that offers proxyForJson as the Value its proxy returns.
struct EventRecord {
    std::string name;
    std::int64_t count;
    // The count is stored as int64, so it is written as an integer.
    Value proxyForJson() const { return ValueMap{{"name", Value(name)}, {"count", Value(count)}}; }
};

struct Timestamped {
    // A proxy that returns a Date fails like a Date itself.
    Value proxyForJson() const { return Date{12}; }
};

struct Label {
    // stringWithObject accepts this proxied scalar and writes it as text, unlike a plain scalar
    // Value.
    Value proxyForJson() const { return Value("label"); }
};

TEST(TallyJsonWriterTest, WritesObjectsThroughTheirProxy) {
    TallyJsonWriter writer;
    EXPECT_EQ(writer.stringWithObject(EventRecord{"tap", 3}), R"({"name":"tap","count":3})");
    EXPECT_EQ(writer.stringWithFragment(EventRecord{"swipe", 1}), R"({"name":"swipe","count":1})");
    EXPECT_EQ(writer.stringWithObject(Label{}), "\"label\"");
    EXPECT_FALSE(writer.stringWithObject(Timestamped{}));
    // The failed proxy leaves only the Date message, with no context entry around it.
    EXPECT_EQ(writer.errorTrace(), (Trace{{1, "JSON serialisation not supported for Date"}}));
}

// ---------------------------------------------------------------------------
// Round trips

TEST(TallyJsonRoundTripTest, DocumentsSurviveWritingAndReading) {
    // An analytics-style payload with nested maps and lists, multi-byte text, control characters,
    // an exact decimal and a large integer. With sortKeys the text comes back in a different key
    // order but must still compare equal, so this check relies on map equality not depending on
    // key order.
    const Value document = ValueMap{
        {"header", ValueMap{{"appkey", Value("4f1b2c")},
                            {"os_version", Value("6.1.0-13")},
                            {"resolution", Value("640*1136")},
                            {"timezone", number("8")}}},
        {"body",
         ValueMap{{"launch", ValueArray{ValueMap{{"date", Value("2024-03-01")}, {"time", Value("08:15:02")}}}},
                  {"event", ValueArray{ValueMap{{"tag", Value("record")},
                                                {"label", Value("\xE9\xAB\x98\xE6\x95\x88\xE5\xB7\xA5\xE4\xBD\x9C")},
                                                {"acc", number("1")},
                                                {"du", number("0.1")},
                                                {"big", number("123456789012345678901234567890")},
                                                {"flags", ValueArray{Value(true), Value(false), Value()}},
                                                {"note", Value("line\n\"quoted\"\t\\ \x01 \xF0\x9F\x98\x80")}}}}}},
    };
    for (const bool humanReadable : {false, true}) {
        for (const bool sortKeys : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "humanReadable " << humanReadable << ", sortKeys " << sortKeys);
            TallyJsonWriter writer;
            writer.setHumanReadable(humanReadable);
            writer.setSortKeys(sortKeys);
            const std::optional<std::string> text = writer.stringWithObject(document);
            ASSERT_TRUE(text) << ::testing::PrintToString(writer.errorTrace());
            TallyJsonParser parser;
            const std::optional<Value> back = parser.objectWithString(*text);
            ASSERT_TRUE(back) << ::testing::PrintToString(parser.errorTrace());
            EXPECT_EQ(*back, document);
        }
    }
}

// These inputs already use the writer's own spelling of every escape, together with number texts
// and raw UTF-8. Reading and writing them must therefore give back the same bytes.
TEST(TallyJsonRoundTripTest, CompactTextIsReproducedByteForByte) {
    const char* const texts[] = {
        R"({"a":[0.1,-0.0,1E+2,123456789012345678901234567890],"b":{"c":null,"d":true,"e":false}})",
        R"(["\u0001\"\\\b\f\n\r\t","/","é😀"])",
        R"([{},[],"",0])",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TallyJsonParser parser;
        const std::optional<Value> value = parser.objectWithString(text);
        ASSERT_TRUE(value);
        TallyJsonWriter writer;
        EXPECT_EQ(writer.stringWithObject(*value), std::string(text));
    }
}

// ---------------------------------------------------------------------------
// The JSON test suite of parsing cases: y_ must be read, n_ must be refused
// except where this reader's grammar is wider on purpose, i_ is ours to decide.

struct SuiteFile {
    // The file name, which begins with y_, n_ or i_ and is what the tests report.
    std::string name;
    // The raw bytes of the file, read in binary mode so that invalid UTF-8 and zero bytes reach
    // the parser unchanged.
    std::string text;
};

// Reads every file in test_parsing whose name starts with `prefix` and an underscore.
std::vector<SuiteFile> suiteFiles(char prefix) {
    std::vector<SuiteFile> files;
    const std::filesystem::path folder = std::filesystem::path(TOLVANE_JSON_SUITE_DIR) / "test_parsing";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 2 || name[0] != prefix || name[1] != '_') continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        files.push_back({name, text.str()});
    }
    // directory_iterator returns entries in no fixed order, so sorting keeps failure output
    // stable.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return files;
}

class TallyJsonSuiteTest : public ::testing::Test {
protected:
    // If the suite folder is absent, each test in this fixture is skipped instead of failing.
    void SetUp() override {
        if (!std::filesystem::is_directory(std::filesystem::path(TOLVANE_JSON_SUITE_DIR) / "test_parsing")) {
            GTEST_SKIP() << "JSON test suite not found at " << TOLVANE_JSON_SUITE_DIR
                         << " (expected beside the repository as shared/testdata/json-suite)";
        }
    }

    // Names of the files read successfully as fragments. Every file is also
    // read as an object and, when read, written back and read again.
    static std::set<std::string> acceptedNames(const std::vector<SuiteFile>& files) {
        std::set<std::string> accepted;
        for (const SuiteFile& file : files) {
            SCOPED_TRACE(file.name);
            TallyJsonParser parser;
            std::optional<Value> fragment = parser.fragmentWithString(file.text);
            // A fragment read succeeds exactly when it leaves an empty trace.
            EXPECT_EQ(fragment.has_value(), parser.errorTrace().empty());
            std::optional<Value> object = parser.objectWithString(file.text);
            if (!fragment) {
                // A text refused as a fragment must also fail as an object.
                EXPECT_FALSE(object);
                continue;
            }
            accepted.insert(file.name);
            // Reading as an object succeeds exactly when the fragment is a list or map.
            EXPECT_EQ(object.has_value(), fragment->isArray() || fragment->isMap());

            TallyJsonWriter writer;
            // Each accepted document is written with default settings and read again with the same
            // parser. The result must equal the first read.
            const std::optional<std::string> written = writer.stringWithFragment(*fragment);
            EXPECT_TRUE(written);
            if (written) {
                const std::optional<Value> again = parser.fragmentWithString(*written);
                EXPECT_TRUE(again);
                if (again) {
                    EXPECT_EQ(*again, *fragment);
                }
            }
        }
        return accepted;
    }
};

TEST_F(TallyJsonSuiteTest, ReadsEveryValidDocument) {
    const std::vector<SuiteFile> files = suiteFiles('y');
    // An empty list would mean the folder held no y_ files, and then every check below would pass
    // without testing anything.
    ASSERT_FALSE(files.empty());
    const std::set<std::string> accepted = acceptedNames(files);
    for (const SuiteFile& file : files) EXPECT_TRUE(accepted.count(file.name)) << file.name << " was refused";
}

TEST_F(TallyJsonSuiteTest, RefusesInvalidDocumentsOutsideTheWiderGrammar) {
    // Accepted on purpose: members may be separated by white space alone, and
    // white space is the C locale's, form feed and vertical tab included.
    const std::set<std::string> expected = {
        "n_array_1_true_without_comma.json",     // [1 true]
        "n_array_inner_array_no_comma.json",     // [3[4]]
        "n_structure_whitespace_formfeed.json",  // [\f]
    };
    // acceptedNames must return exactly this set. Any other n_ file accepted, or one of these
    // refused, fails.
    const std::vector<SuiteFile> files = suiteFiles('n');
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(acceptedNames(files), expected);
}

TEST_F(TallyJsonSuiteTest, DecidesTheOpenCasesConsistently) {
    // Numbers of any size are kept as exact decimals; bytes that are not
    // UTF-8 and unpaired surrogates are refused; a byte-order mark is not
    // white space; 500 nested lists are within the default limit.
    const std::set<std::string> expected = {
        "i_number_double_huge_neg_exp.json",  "i_number_huge_exp.json",
        "i_number_neg_int_huge_exp.json",     "i_number_pos_double_huge_exp.json",
        "i_number_real_neg_overflow.json",    "i_number_real_pos_overflow.json",
        "i_number_real_underflow.json",       "i_number_too_big_neg_int.json",
        "i_number_too_big_pos_int.json",      "i_number_very_big_negative_int.json",
        "i_structure_500_nested_arrays.json",
    };
    // Every i_ file outside this set must be refused.
    const std::vector<SuiteFile> files = suiteFiles('i');
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(acceptedNames(files), expected);
}

// ---------------------------------------------------------------------------
// The tally-json tool, run as a child process

struct ToolResult {
    // Stays -1 when the tool could not be started or did not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

class TallyJsonToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in the array itself, so `pattern` then holds the path of the
        // folder it created.
        char pattern[] = "/tmp/tally-json-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // The folder is empty only when SetUp failed before it was created.
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before its path is returned.
    std::string writeFile(const std::string& name, const std::string& contents) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Runs the tool with `arguments`, standard input from `input`.
    ToolResult run(const std::vector<std::string>& arguments, const std::string& input = "") {
        // Standard input always comes from a file, even an empty one, so the tool reads a finite
        // input.
        const std::string inPath = writeFile("stdin", input);
        const std::string outPath = (folder_ / "stdout").string();
        const std::string errPath = (folder_ / "stderr").string();

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 0, 1 and 2 are opened in the child before the tool starts. Truncating both
        // output files keeps an earlier run's output out of this result.
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

        // The tool's path is also passed as argv[0].
        std::vector<std::string> words{TALLY_JSON_TOOL};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The pointers refer into `words`, which stays alive until posix_spawn has returned.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);

        ToolResult result;
        pid_t child = 0;
        const int spawned = posix_spawn(&child, TALLY_JSON_TOOL, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << "cannot start " << TALLY_JSON_TOOL;
        // The result keeps exit code -1 and empty outputs when the tool could not be started.
        if (spawned != 0) return result;
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "tool did not exit normally, status " << status;
        // A tool killed by a signal is recorded as -1 as well as failing the EXPECT above.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The output files are read only after waitpid, when the child has finished writing them.
        result.out = readFile(outPath);
        result.err = readFile(errPath);
        return result;
    }

    // The per-test temporary folder that holds the input files and the captured stdout and stderr.
    std::filesystem::path folder_;
};

TEST_F(TallyJsonToolTest, PrintsWhatItReads) {
    const std::string document = R"( {"b":[1, true ,0.10],"a":"x\u00e9","c":{}} )";
    const std::string file = writeFile("doc.json", document);
    struct {
        std::vector<std::string> arguments;
        std::string input;
        std::string out;
    } const cases[] = {
        {{file}, "", "{\"b\":[1,true,0.10],\"a\":\"x\xC3\xA9\",\"c\":{}}\n"},
        {{"--sort-keys", file}, "", "{\"a\":\"x\xC3\xA9\",\"b\":[1,true,0.10],\"c\":{}}\n"},
        {{"--pretty", "--sort-keys", file},
         "",
         "{\n  \"a\" : \"x\xC3\xA9\",\n  \"b\" : [\n    1,\n    true,\n    0.10\n  ],\n  \"c\" : {}\n}\n"},
        {{}, "[1 2]", "[1,2]\n"},
        {{"-"}, "[1 2]", "[1,2]\n"},
        {{"--fragment", "-"}, " \"t\\t\" ", "\"t\\t\"\n"},
        {{"--fragment"}, "-0.0e+1", "-0.0e+1\n"},
        {{"--max-depth", "2"}, "[[]]", "[[]]\n"},
        {{"--max-depth", "0"}, repeat("[", 600) + repeat("]", 600), repeat("[", 600) + repeat("]", 600) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ToolResult result = run(c.arguments, c.input);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

// A failure exits with 1 and writes nothing to standard output. Standard error gets one "code:
// message" line per trace entry, innermost first. Without --fragment a scalar is refused as not
// JSON, and empty input gives the end-of-string entry.
TEST_F(TallyJsonToolTest, PrintsTheErrorTraceInnermostFirst) {
    const std::string file = writeFile("bad.json", R"({"a":[1,x]})");
    struct {
        std::vector<std::string> arguments;
        std::string input;
        std::string err;
    } const cases[] = {
        {{file},
         "",
         "3: Unrecognised leading character\n3: Expected value while parsing array\n"
         "3: Object value expected for key: a\n"},
        {{}, "0.1", "4: Valid fragment, but not JSON\n"},
        {{"--fragment"}, "0.1 0.2", "10: Garbage after JSON\n"},
        {{"--max-depth", "1"}, "[[1]]", "7: Nested too deep\n3: Expected value while parsing array\n"},
        {{}, "", "11: Unexpected end of string\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ToolResult result = run(c.arguments, c.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
}

// Unknown options, a missing, non-numeric, negative or empty depth, and two file arguments exit
// with 2. Each prints exactly one line, which starts with "usage: tally-json".
TEST_F(TallyJsonToolTest, RefusesBadUsage) {
    const std::string file = writeFile("doc.json", "[]");
    const std::vector<std::string> cases[] = {
        {"--bogus"}, {"--max-depth"}, {"--max-depth", "x"}, {"--max-depth", "-1"}, {"--max-depth", ""}, {file, file},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ToolResult result = run(arguments, "[]");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("usage: tally-json", 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    }
}

// A file that cannot be opened exits with 1, and its name must appear on standard error.
TEST_F(TallyJsonToolTest, ReportsAMissingFile) {
    const ToolResult result = run({(folder_ / "absent.json").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("absent.json"), std::string::npos) << result.err;
}

}  // namespace
