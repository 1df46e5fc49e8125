/*
 * Checks the text helpers and the JSON writer and reader. utf8::repaired puts a replacement
 * character for each byte that begins no valid character, and utf8::isValid agrees with it.
 * terminalText::visible shows control characters and stray bytes as escapes. JsonWriter is checked
 * under two escaping modes, for its count of repaired texts and for its failure report with keys
 * listed innermost first. JsonReader is checked for the problem, line, column, reason and
 * enclosing lists and maps it reports, and for a wider grammar chosen through its options.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/JsonReader.h"
#include "platform/JsonWriter.h"
#include "platform/TerminalText.h"
#include "platform/Utf8.h"

namespace tolvane::platform {
namespace {

// A string copy, so it can be joined with + to build the expected texts.
const std::string kReplacement(utf8::kReplacement);

std::string replacements(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += kReplacement;
    return text;
}

// Each bad byte becomes one replacement: a two-byte overlong form gives 2, a three-byte surrogate
// gives 3, and a sequence cut short after two bytes gives 2.
TEST(Utf8, RepairsEveryByteThatBeginsNoCharacter) {
    const struct {
        std::string text, repaired;
    } cases[] = {
        {"plain ascii, long enough for a word", "plain ascii, long enough for a word"},
        {"读书 🎉", "读书 🎉"},
        {"\xB6\xC1\xCA\xE9", replacements(4)},  // GBK "读书"
        {"a\xFF" "b", "a" + kReplacement + "b"},
        {"\xC0\xAF", replacements(2)},            // overlong "/"
        {"\xED\xA0\x80", replacements(3)},        // a surrogate
        {"\xF4\x90\x80\x80", replacements(4)},    // beyond U+10FFFF
        {"ab\xE2\x82", "ab" + replacements(2)},    // cut short at the end
        {"0123456789\x80", "0123456789" + kReplacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(utf8::repaired(c.text), c.repaired);
        // A text counts as valid exactly when repairing it changes nothing.
        EXPECT_EQ(utf8::isValid(c.text), c.text == c.repaired);
        EXPECT_TRUE(utf8::isValid(c.repaired));
    }
}

// C0 controls, DEL and C1 controls such as C2 9B are shown as lowercase \x escapes, one per byte.
// The no-break space C2 A0 is printable and stays, while bytes that are not UTF-8 are escaped too.
TEST(TerminalText, EscapesEveryControlCharacterAndStrayByte) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"读书 ok", "读书 ok"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"\x1b[2J", "\\x1b[2J"},
        {"del\x7F", "del\\x7f"},
        {"csi\xC2\x9B" "2J", "csi\\xc2\\x9b2J"},
        {"osc\xC2\x9D", "osc\\xc2\\x9d"},
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},
        {"gbk\xB6\xC1", "gbk\\xb6\\xc1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(terminalText::visible(c.text), c.shown);
    }
}

// Writes one text as a JSON string under the chosen control mode. The repaired count is optional.
std::string written(std::string_view text, JsonWriter::Controls controls, std::size_t* repaired = nullptr) {
    JsonWriter writer({.controls = controls});
    std::string out;
    writer.writeText(text, out);
    if (repaired) *repaired = writer.repairedTexts();
    return out;
}

TEST(JsonWriter, EscapesControlsForATerminalAndOnlyJsonsForTheService) {
    using Controls = JsonWriter::Controls;
    const struct {
        std::string text, forTerminal, forService;
    } cases[] = {
        {"plain", R"("plain")", R"("plain")"},
        {"q\"b\\s/", R"("q\"b\\s/")", R"("q\"b\\s/")"},
        {"\b\t\n\f\r\x01\x1b", R"("\b\t\n\f\r\u0001\u001b")", R"("\b\t\n\f\r\u0001\u001b")"},
        {"del\x7F", R"("del\u007f")", "\"del\x7F\""},
        {"csi\xC2\x9B" "2J osc\xC2\x9D pad\xC2\x80", R"("csi\u009b2J osc\u009d pad\u0080")",
         "\"csi\xC2\x9B" "2J osc\xC2\x9D pad\xC2\x80\""},
        {"nbsp\xC2\xA0 读书 🎉", "\"nbsp\xC2\xA0 读书 🎉\"", "\"nbsp\xC2\xA0 读书 🎉\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        // Starting at 1 shows that the writer really set the count to 0.
        std::size_t repaired = 1;
        EXPECT_EQ(written(c.text, Controls::AllEscaped, &repaired), c.forTerminal);
        EXPECT_EQ(repaired, 0u);
        EXPECT_EQ(written(c.text, Controls::JsonMinimum), c.forService);
    }
}

TEST(JsonWriter, WritesTextThatIsNotUtf8AsReplacementCharactersAndCountsIt) {
    JsonWriter writer;
    std::string out;
    ASSERT_TRUE(writer.write(Value(ValueMap{{"na\xFFme", Value("\xB6\xC1\x1b")},
                                            {"ok", Value("读书")},
                                            {"list", Value(ValueArray{Value("x\xC0")})}}),
                             out));
    EXPECT_EQ(out, "{\"na" + kReplacement + "me\":\"" + kReplacement + kReplacement + "\\u001b\",\"ok\":\"读书\"," +
                       "\"list\":[\"x" + kReplacement + "\"]}");
    // Three texts needed repair (the key, the first value and the list item), though four bytes
    // were replaced, so the count is of texts, not bytes.
    EXPECT_EQ(writer.repairedTexts(), 3u);
    // What was written reads back.
    EXPECT_TRUE(JsonReader().read(out).value);
}

TEST(JsonWriter, SaysWhereAValueHasNoJsonForm) {
    // With maxDepth 2, the map inside a list inside a map is one level too deep. The failure's
    // keys name only "a", since the list has no key.
    JsonWriter writer({.maxDepth = 2});
    std::string out;
    EXPECT_FALSE(writer.write(Value(ValueMap{{"a", Value(ValueArray{Value(ValueMap{{"b", Value(Date{1})}})})}}), out));
    EXPECT_EQ(writer.failure().problem, JsonWriter::Failure::Problem::TooDeep);
    EXPECT_EQ(writer.failure().keys, (std::vector<std::string>{"a"}));
    EXPECT_FALSE(writer.write(Value(ValueMap{{"a", Value(ValueMap{{"b", Value(Data{1})}})}}), out));
    EXPECT_EQ(writer.failure().problem, JsonWriter::Failure::Problem::NoJsonForm);
    EXPECT_EQ(writer.failure().type, Value::Type::Data);
    // Data has no JSON form. The keys run from the innermost outwards: "b", then "a".
    EXPECT_EQ(writer.failure().keys, (std::vector<std::string>{"b", "a"}));
}

// Documents a person hands over: strict, with where and what for a person.
TEST(JsonReader, TellsWhereAndWhatWentWrongInADocument) {
    using Problem = JsonReader::Problem;
    const struct {
        std::string text;
        Problem problem;
        std::size_t line, column;
        std::string reason;
    } cases[] = {
        {" \n", Problem::EndBeforeValue, 2, 1, "the document is empty"},
        {"[1 2]", Problem::CommaOrListEndExpected, 1, 4, "',' or ']' was expected here"},
        {"{\"a\":1 \"b\":2}", Problem::CommaOrMapEndExpected, 1, 8, "',' or '}' was expected here"},
        {"[1,\n]", Problem::TrailingCommaInList, 2, 1, "a value was expected here"},
        {"[\f]", Problem::UnexpectedCharacter, 1, 2, "a value was expected here"},
        {"[\n\"abc", Problem::TextNotClosed, 2, 1, "a text is not closed"},
        {"[\"a\x1b\"]", Problem::ControlCharacter, 1, 4, "a control character inside a text must be escaped"},
        {"[\"\\ud800\"]", Problem::MissingLowSurrogate, 1, 3, "a lone high surrogate"},
        {"[\"\xFF\"]", Problem::NotUtf8, 1, 3, "not UTF-8 text"},
        {"[01]", Problem::LeadingZero, 1, 2, "not a number"},
        {"[1] x", Problem::TextAfterValue, 1, 5, "unexpected text after the document"},
        {"[", Problem::EndInsideList, 1, 2, "the document ends inside a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        const JsonReader::Result result = JsonReader().read(c.text);
        ASSERT_FALSE(result.value);
        EXPECT_EQ(result.failure.problem, c.problem);
        EXPECT_EQ(result.failure.line, c.line);
        EXPECT_EQ(result.failure.column, c.column);
        EXPECT_EQ(result.failure.reason, c.reason);
    }
    // A byte order mark before the document is passed over.
    EXPECT_TRUE(JsonReader().read("\xEF\xBB\xBF[1]").value);
}

TEST(JsonReader, NamesTheListsAndMapsAroundAFailureInnermostFirst) {
    const JsonReader::Result result = JsonReader().read(R"({"a":[1,{"b":tru}]})");
    ASSERT_FALSE(result.value);
    EXPECT_EQ(result.failure.problem, JsonReader::Problem::ExpectedTrue);
    // Innermost first: the map holding "b", then the list, then the outer map at key "a".
    ASSERT_EQ(result.failure.enclosures.size(), 3u);
    EXPECT_TRUE(result.failure.enclosures[0].isMap);
    EXPECT_EQ(result.failure.enclosures[0].key, "b");
    EXPECT_FALSE(result.failure.enclosures[1].isMap);
    EXPECT_EQ(result.failure.enclosures[2].key, "a");
}

TEST(JsonReader, TheWiderGrammarTakesMembersSeparatedByBlanksAlone) {
    JsonReader reader({.commas = JsonReader::Commas::Optional,
                       .blanks = JsonReader::Blanks::CLocale,
                       .byteOrderMark = JsonReader::ByteOrderMark::Refused,
                       .maxDepth = 0});
    // Three members are expected: 1 and 2, separated only by a form feed, and a map whose members
    // are separated by a blank.
    const auto read = reader.read("[1\f2\v{\"a\":true \"b\":null}]");
    ASSERT_TRUE(read.value);
    EXPECT_EQ(read.value->asArray().size(), 3u);
    // Commas are optional in this grammar, but a trailing one is still refused.
    EXPECT_EQ(reader.read("[1,]").failure.problem, JsonReader::Problem::TrailingCommaInList);
    // The reader was told to refuse a byte order mark, so its bytes are an unexpected character.
    EXPECT_EQ(reader.read("\xEF\xBB\xBF[]").failure.problem, JsonReader::Problem::UnexpectedCharacter);
}

}  // namespace
}  // namespace tolvane::platform
