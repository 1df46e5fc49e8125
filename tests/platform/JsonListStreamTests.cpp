#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/JsonListStream.h"
#include "platform/JsonReader.h"
#include "platform/JsonWriter.h"
#include "platform/ReadAhead.h"

namespace tolvane::platform {
namespace {

// What reading a document gave: its items as JSON text, then where and why it stopped.
struct Seen {
    std::vector<std::string> items;
    bool notAList = false;
    JsonReader::Problem problem = JsonReader::Problem::None;
    std::size_t offset = 0, line = 0, column = 0;

    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << seen.items.size() << " items";
    for (const std::string& item : seen.items) *out << " " << item;
    *out << (seen.notAList ? ", not a list" : "") << ", problem " << static_cast<int>(seen.problem) << " at "
         << seen.offset << " (" << seen.line << ":" << seen.column << ")";
}

std::string jsonOf(const Value& value) {
    std::string text;
    JsonWriter().write(value, text);
    return text;
}

// The document read whole by the one reader.
Seen readAtOnce(std::string_view text) {
    Seen seen;
    const auto read = JsonReader().read(text);
    if (!read.value) {
        seen.problem = read.failure.problem;
        seen.offset = read.failure.offset;
        seen.line = read.failure.line;
        seen.column = read.failure.column;
    } else if (!read.value->isArray()) {
        seen.notAList = true;
    } else {
        for (const Value& item : read.value->asArray()) seen.items.push_back(jsonOf(item));
    }
    return seen;
}

// The document read as a stream, handed over `piece` bytes at a time. The
// items before a problem have been handed on, where the whole reader gives
// none; only the problem is compared then.
Seen readStreamed(std::string_view text, std::size_t piece, JsonListStream::Trouble* trouble = nullptr) {
    Seen seen;
    ReadAhead input(text, piece);
    JsonListStream list(input, 1 << 20);
    Value item;
    for (;;) {
        const auto step = list.next(item);
        if (step == JsonListStream::Step::Item) {
            seen.items.push_back(jsonOf(item));
            continue;
        }
        if (step == JsonListStream::Step::Failed) {
            seen.notAList = list.trouble() == JsonListStream::Trouble::NotAList;
            if (list.trouble() == JsonListStream::Trouble::Json) {
                seen.problem = list.failure().problem;
                seen.offset = list.failure().offset;
                seen.line = list.failure().line;
                seen.column = list.failure().column;
            }
            if (trouble) *trouble = list.trouble();
            seen.items.clear();
        }
        return seen;
    }
}

// A list with a piece of everything: a byte order mark, escapes, a surrogate
// pair, characters of two to four bytes, numbers of many digits, literals,
// nested lists and maps, line breaks inside and after.
const std::string kDocument =
    "\xEF\xBB\xBF [\n"
    "  {\"text\":\"a\\\"b\\\\ \\u00e9 \\ud83d\\ude00 é 读 😀\",\"n\":-12.5e+3,\"t\":true,\"f\":false,\"z\":null},\n"
    "  123456789012345678901234567890 , \"plain\",[],{},\n"
    "  [1,[2,{\"k\":[-0.5, 0, 1E-7]}]]\r\n"
    "] \n";

// Every way the document can be cut short, read in pieces of every size,
// gives what the one reader says of it read whole: the same items, or the
// same problem at the same place.
TEST(JsonListStream, ReadInPiecesItReadsAsTheWholeReaderDoesAtEveryCut) {
    for (std::size_t length = 0; length <= kDocument.size(); ++length) {
        const std::string_view text = std::string_view(kDocument).substr(0, length);
        const Seen whole = readAtOnce(text);
        for (const std::size_t piece : {1, 2, 3, 5, 8, 64, 4096}) {
            SCOPED_TRACE("cut at " + std::to_string(length) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(readStreamed(text, piece), whole);
        }
    }
    EXPECT_EQ(readAtOnce(kDocument).items.size(), 6u);
}

TEST(JsonListStream, SaysWhatIsWrongWhereAsTheWholeReaderDoes) {
    const std::string cases[] = {
        "",
        "   ",
        "x",
        "[1,]",
        "[1 2]",
        "[1] x",
        "[1,\n2,\n{\"a\":\"\x01\"}]",
        "[{\"a\" 1}]",
        "[\"\xB6\xC1\"]",
        "[\"\\ud83d\"]",
        "[\"\\q\"]",
        "[01]",
        "[-]",
        "[tru]",
        "[true false]",
        "[[1,2]\n,\n[3,]]",
        "\xEF\xBB",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        const Seen whole = readAtOnce(text);
        EXPECT_NE(whole.problem, JsonReader::Problem::None);
        for (const std::size_t piece : {1, 2, 7, 4096}) EXPECT_EQ(readStreamed(text, piece), whole);
    }
}

TEST(JsonListStream, ADocumentOfAnotherKindIsNoList) {
    for (const std::string text : {"{\"start\":1}", "\"list\"", "12", "null", "{ not even json"}) {
        JsonListStream::Trouble trouble = JsonListStream::Trouble::None;
        EXPECT_TRUE(readStreamed(text, 3, &trouble).notAList) << text;
        EXPECT_EQ(trouble, JsonListStream::Trouble::NotAList);
    }
}

// No item larger than the limit is held: it is refused once that much of it is pending.
TEST(JsonListStream, AnItemLargerThanTheLimitIsRefusedByItsIndexAndLine) {
    const std::string big = "[1,\n\"" + std::string(5000, 'x') + "\",2]";
    for (const std::size_t piece : {1, 100, 1 << 16}) {
        ReadAhead input(big, piece);
        JsonListStream list(input, 4096);
        Value item;
        ASSERT_EQ(list.next(item), JsonListStream::Step::Item);
        EXPECT_EQ(list.next(item), JsonListStream::Step::Failed);
        EXPECT_EQ(list.trouble(), JsonListStream::Trouble::ItemTooLarge);
        EXPECT_EQ(list.itemsRead(), 1u);
        EXPECT_EQ(list.itemLine(), 2u);
        EXPECT_LT(input.pending().size(), 2 * 4096 + piece);
    }
    // Up to the limit, it is read.
    ReadAhead input(big, 100);
    JsonListStream list(input, 5002);
    Value item;
    list.next(item);
    ASSERT_EQ(list.next(item), JsonListStream::Step::Item);
    EXPECT_EQ(item.asString().size(), 5000u);
}

}  // namespace
}  // namespace tolvane::platform
