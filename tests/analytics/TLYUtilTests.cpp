/*
 * Exercises the TLYUtil helpers with GoogleTest: MD5 digests and session ids, percent-encoding,
 * zlib compression, UTF-8 truncation, network-interface classification, machine and OS release
 * files, locale and time zone reading, screen size, bundle facts, identifiers, JSON shortcuts and
 * the debug log. Tests that read files build a small fake tree under a TestHome root and pass that
 * root in, so their results do not depend on the host. Tests that read the environment or the time
 * zone set it through EnvironmentScope or ZoneScope objects that live only for one loop iteration
 * or test. The screen tests change state kept inside TLYUtil and clear it again before they end.
 * The two death tests run their calls in a child process and match its whole stderr output.
 */
#include "analytics/TLYUtil.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/utsname.h>
#include <uuid/uuid.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "analytics/TallySharedID.h"
#include "platform/Preferences.h"
#include "platform/SharedPasteboard.h"
#include "support/EnvironmentScope.h"
#include "support/TestHome.h"

namespace tolvane::analytics {
namespace {

namespace fs = std::filesystem;
using tolvane::testsupport::TestHome;
using tolvane::testsupport::ZoneScope;

// The digest and escape tables are written in lowercase and converted here. Passing each char
// through unsigned char keeps bytes above 0x7F from reaching toupper as negative values.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Missing parent directories are created first, so a test can write deep into a fake tree such as
// sys/class/net/NAME/uevent in one call. Binary mode writes the bytes exactly, with no newline
// translation.
void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

using testsupport::EnvironmentScope;

// --- MD5 ------------------------------------------------------------------------------

TEST(TLYUtilMd5, MatchesTheReferenceSuiteInUppercase) {
    // The test suite published with the algorithm (RFC 1321, appendix A.5).
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The published digests are uppercased before the comparison, so this checks both the
    // algorithm and that the hex output is uppercase. The streamed input names the failing case.
    for (const auto& [input, digest] : cases) EXPECT_EQ(TLYUtil::md5Value(input), upper(digest)) << input;
}

TEST(TLYUtilMd5, DigestsEveryByteIncludingNul) {
    // The explicit length of 3 keeps the embedded NUL. A plain literal passed as const char* would
    // end at the NUL and hash only "a".
    const std::string withNul("a\0b", 3);
    // Differing from "a" shows the digest does not stop at the NUL. Differing from "ab" shows the
    // NUL byte itself is hashed.
    EXPECT_NE(TLYUtil::md5Value(withNul), TLYUtil::md5Value("a"));
    EXPECT_NE(TLYUtil::md5Value(withNul), TLYUtil::md5Value("ab"));
    // 16 digest bytes at two hex digits each give 32 characters.
    EXPECT_EQ(TLYUtil::md5Value(withNul).size(), 32u);
}

// The cases fix the rule that the session id is the MD5 of the decimal second count followed
// directly by the key, with no separator.
TEST(TLYUtilSession, IsTheDigestOfSecondsAndKey) {
    // MD5 of "0": seconds 0 followed by an empty key.
    EXPECT_EQ(TLYUtil::sessionId("", 0), "CFCD208495D565EF66E7DFF9F98764DA");
    const std::string key = "0123456789abcdef01234567";
    EXPECT_EQ(TLYUtil::sessionId(key, 1700000000), TLYUtil::sessionId(key, 1700000000));
    // For example, seconds 1700000000 and key K must give exactly md5Value("1700000000" + K).
    EXPECT_EQ(TLYUtil::sessionId(key, 1700000000), TLYUtil::md5Value("1700000000" + key));
    // A change of one second, or a different key, must change the id. The same inputs, one line
    // above, must give the same id.
    EXPECT_NE(TLYUtil::sessionId(key, 1700000000), TLYUtil::sessionId(key, 1700000001));
    EXPECT_NE(TLYUtil::sessionId(key, 1700000000), TLYUtil::sessionId("other", 1700000000));
    // Past the 32-bit second count the text keeps counting instead of wrapping.
    EXPECT_EQ(TLYUtil::sessionId("k", 4294967296LL), TLYUtil::md5Value("4294967296k"));
}

// --- Percent-encoding ------------------------------------------------------------------

TEST(TLYUtilUrlEncode, EscapesReservedCharactersSpaceAndUtf8) {
    // Every reserved ASCII punctuation mark, space, control byte and DEL is escaped. Only letters,
    // digits and - . _ ~ pass through. Non-ASCII text is escaped byte by byte in its UTF-8 form,
    // so "é" (bytes C3 A9) becomes "%C3%A9".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"!", "%21"},
        {"*", "%2A"},
        {"'", "%27"},
        {"\"", "%22"},
        {"(", "%28"},
        {")", "%29"},
        {";", "%3B"},
        {":", "%3A"},
        {"@", "%40"},
        {"&", "%26"},
        {"=", "%3D"},
        {"+", "%2B"},
        {"$", "%24"},
        {",", "%2C"},
        {"/", "%2F"},
        {"?", "%3F"},
        {"%", "%25"},
        {"#", "%23"},
        {"[", "%5B"},
        {"]", "%5D"},
        {" ", "%20"},
        {"<", "%3C"},
        {">", "%3E"},
        {"{", "%7B"},
        {"}", "%7D"},
        {"|", "%7C"},
        {"\\", "%5C"},
        {"^", "%5E"},
        {"`", "%60"},
        {"\n", "%0A"},
        {std::string(1, '\0'), "%00"},
        {"\x7f", "%7F"},
        {"~", "~"},
        {"-", "-"},
        {".", "."},
        {"_", "_"},
        {"AZaz09", "AZaz09"},
        {"é", "%C3%A9"},
        {"高效工作", "%E9%AB%98%E6%95%88%E5%B7%A5%E4%BD%9C"},
        {"😀", "%F0%9F%98%80"},
        {"a b+c", "a%20b%2Bc"},
        {"content={\"k\":\"v w\"}", "content%3D%7B%22k%22%3A%22v%20w%22%7D"},
        {"", ""},
    };
    for (const auto& [input, encoded] : cases) EXPECT_EQ(TLYUtil::urlEncode(input), encoded) << input;
}

// Checks all 256 byte values against a rule built here, independent of the table above. Each byte
// either stays as it is or becomes '%' plus two uppercase hex digits that decode back to the same
// value.
TEST(TLYUtilUrlEncode, EveryByteEitherStaysOrBecomesItsUppercaseEscape) {
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        // std::isalnum is called on the value, in the default C locale, and counts only ASCII
        // letters and digits. So every byte from 128 to 255 is expected to be escaped.
        const bool keep = std::isalnum(value) || c == '-' || c == '.' || c == '_' || c == '~';
        const std::string encoded = TLYUtil::urlEncode(std::string(1, c));
        if (keep) {
            EXPECT_EQ(encoded, std::string(1, c)) << value;
            continue;
        }
        // ASSERT ends the test on a wrong length, because the indexing and substr checks below
        // assume exactly three characters.
        ASSERT_EQ(encoded.size(), 3u) << value;
        EXPECT_EQ(encoded[0], '%');
        // Uppercasing must change nothing, so the hex letters must already be uppercase: byte 0x2A
        // must give "%2A", not "%2a".
        EXPECT_EQ(upper(encoded), encoded) << value;
        // Base 16 parses the two digits after '%'. For example, "%7F" gives 127.
        EXPECT_EQ(std::stoi(encoded.substr(1), nullptr, 16), value);
    }
}

// --- Compression -----------------------------------------------------------------------

platform::Data inflated(const std::uint8_t* data, std::size_t size, std::size_t expected) {
    // The buffer is one byte larger than the expected size. Output that is too long then either
    // fails with a buffer error or comes back one byte long and fails the comparison. An empty
    // expected input also still gets a non-zero capacity.
    platform::Data out(expected + 1);
    // uLongf is in/out here: it holds the capacity going in and the decoded length coming out.
    uLongf length = out.size();
    const int status = ::uncompress(out.data(), &length, data, size);
    EXPECT_EQ(status, Z_OK);
    // On failure the result is emptied. For an empty expected input that would compare equal, but
    // the status check above has already reported the failure.
    out.resize(status == Z_OK ? length : 0);
    return out;
}

// The fixed seed makes every run produce the same bytes, so a failing size can be reproduced. Each
// 32-bit output is cut to its low 8 bits.
platform::Data randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    platform::Data bytes(size);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

TEST(TLYUtilDeflate, InflatesBackForCompressibleAndRandomInputs) {
    std::string repetitive;
    // 2000 copies of a 35-byte chunk make a 70000-byte text that compresses very well.
    for (int i = 0; i < 2000; ++i) repetitive += "content=%7B%22header%22%3A%7B%7D%7D";
    // The inputs are empty, one byte, the repetitive text, and random data from 1 byte up to 1 <<
    // 20 bytes (1 MiB). Random data barely compresses, so it checks output growth as well as round
    // trips.
    std::vector<platform::Data> inputs = {
        {},
        {'x'},
        platform::Data(repetitive.begin(), repetitive.end()),
        randomBytes(1, 1),
        randomBytes(100, 2),
        randomBytes(16384, 3),
        randomBytes(70000, 4),
        randomBytes(1 << 20, 5),
    };
    for (const auto& input : inputs) {
        const auto compressed = TLYUtil::deflatedData(input);
        ASSERT_TRUE(compressed.has_value()) << input.size();
        // The optional is checked first, because a failed compression has no bytes to inflate.
        EXPECT_EQ(inflated(compressed->data(), compressed->size(), input.size()), input) << input.size();
    }
    // Called with the string itself rather than a Data copy, so text input is checked too.
    const auto shrunk = TLYUtil::deflatedData(repetitive);
    ASSERT_TRUE(shrunk.has_value());
    // A factor of 20 on 70000 bytes means the stream must be under 3500 bytes.
    EXPECT_LT(shrunk->size() * 20, repetitive.size());
}

TEST(TLYUtilDeflate, WritesAZlibHeaderOfTheDefaultLevel) {
    const auto compressed = TLYUtil::deflatedData(std::string_view("hello, hello, hello"));
    ASSERT_TRUE(compressed.has_value());
    ASSERT_GE(compressed->size(), 6u);
    // Deflate with a 32 KiB window, header check valid, level field "default".
    EXPECT_EQ((*compressed)[0], 0x78);
    // The zlib header check requires the first two bytes, read as a big-endian 16-bit number, to
    // be a multiple of 31.
    EXPECT_EQ(((*compressed)[0] * 256 + (*compressed)[1]) % 31, 0);
    // The top two bits of the second header byte hold the level field: 2 marks the default level,
    // 0 marks the fastest.
    EXPECT_EQ((*compressed)[1] >> 6, 2);
    // Level 1 with an empty prefix must set the level field to 0, so the level argument reaches
    // the stream header.
    const auto fastest = TLYUtil::deflatedDataPrefixedWith({}, 1, randomBytes(10, 9));
    ASSERT_TRUE(fastest.has_value());
    EXPECT_EQ((*fastest)[1] >> 6, 0);
}

TEST(TLYUtilDeflate, PutsThePrefixBeforeTheStreamAtTheGivenLevel) {
    const platform::Data prefix = {0xDE, 0xAD, 0xBE, 0xEF};
    const platform::Data source = randomBytes(5000, 7);
    // -1 is zlib's default-level value and 0 stores without compression. Each level must still
    // give the prefix followed by an inflatable stream.
    for (int level : {-1, 0, 1, 6, 9}) {
        const auto out = TLYUtil::deflatedDataPrefixedWith(prefix, level, source);
        ASSERT_TRUE(out.has_value()) << level;
        ASSERT_GT(out->size(), prefix.size());
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), out->begin())) << level;
        // Inflating from just past the prefix shows the stream starts right after it, with no gap
        // or length field between them.
        EXPECT_EQ(inflated(out->data() + prefix.size(), out->size() - prefix.size(), source.size()), source) << level;
    }
}

TEST(TLYUtilDeflate, RefusesLevelsZlibDoesNotKnow) {
    // zlib accepts levels -1 through 9, so these values must give an empty optional instead of
    // output.
    for (int level : {-2, 10, 42}) EXPECT_FALSE(TLYUtil::deflatedDataPrefixedWith({}, level, randomBytes(10, 1)));
}

// --- Truncation --------------------------------------------------------------------------

TEST(TLYUtilGetString, CutsOnlyOnCharacterBoundaries) {
    // limit is a byte count. expected is the longest prefix made of whole characters that fits in
    // it.
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    // "中文字" has boundaries at bytes 0, 3, 6 and 9, so a limit of 8 keeps 6 bytes ("中文") and a
    // limit of 2 keeps nothing. Malformed bytes, overlong forms and surrogate encodings each count
    // as one-byte characters, so a cut can fall between them.
    const std::vector<Case> cases = {
        {"abcdef", 3, "abc"},
        {"abcdef", 6, "abcdef"},
        {"abcdef", 100, "abcdef"},
        {"abcdef", 0, ""},
        {"", 0, ""},
        {"aé", 2, "a"},  // é is two bytes
        {"aé", 3, "aé"},
        {"éé", 3, "é"},
        {"中文字", 8, "中文"},  // three 3-byte characters
        {"中文字", 6, "中文"},
        {"中文字", 5, "中"},
        {"中文字", 2, ""},
        {"中文字", 9, "中文字"},
        {"a😀", 4, "a"},  // the face is four bytes
        {"a😀", 2, "a"},
        {"a😀", 5, "a😀"},
        {"😀😀b", 7, "😀"},
        {"😀😀b", 8, "😀😀"},
        {"ab\xE4\xB8", 3, "ab\xE4"},  // a cut-off character: each byte stands alone
        {"\xFF\xFE"
         "ab",
         3,
         "\xFF\xFE"
         "a"},
        {"\xC0\xAF"
         "x",
         1, "\xC0"},  // an overlong form is not a character
        {"\xED\xA0\x80"
         "x",
         2, "\xED\xA0"},  // nor is a surrogate
    };
    // The structured binding unpacks the aggregate Case directly.
    for (const auto& [text, limit, expected] : cases)
        EXPECT_EQ(TLYUtil::getString(text, limit), expected) << text << " / " << limit;
}

TEST(TLYUtilGetString, AlwaysGivesTheLongestFittingWholePrefix) {
    // Mixes 1-, 2-, 3- and 4-byte characters, all valid UTF-8, which the boundary test below
    // depends on.
    const std::string mixed = "a中é😀b文é😀😀c";
    // The character boundaries of the text, found independently of the code under test.
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 0; i <= mixed.size(); ++i)
        if (i == mixed.size() || (static_cast<unsigned char>(mixed[i]) & 0xC0) != 0x80) boundaries.push_back(i);
    // The limit runs one past the text length, to include limits greater than the text.
    for (std::size_t limit = 0; limit <= mixed.size() + 1; ++limit) {
        const std::string cut = TLYUtil::getString(mixed, limit);
        std::size_t best = 0;
        // The boundaries are in ascending order, so the last one within the limit is the largest
        // fitting prefix.
        for (std::size_t b : boundaries)
            if (b <= limit) best = b;
        EXPECT_EQ(cut, mixed.substr(0, best)) << limit;
    }
}

TEST(TLYUtilReturnCheck, GivesEmptyTextForNone) {
    // No value gives the empty string. A present value comes back unchanged, spaces included.
    EXPECT_EQ(TLYUtil::returnCheck(std::nullopt), "");
    EXPECT_EQ(TLYUtil::returnCheck(std::string("x y")), "x y");
}

// --- Interfaces and access ---------------------------------------------------------------

class FakeNetClass : public ::testing::Test {
protected:
    // wlan0 and wlp2s0 carry wireless and phy80211 directories. wwan0 and usb0 declare
    // DEVTYPE=wwan on different lines. enp3s0 has a uevent with no DEVTYPE, and tun0 declares
    // DEVTYPE=tun.
    void SetUp() override {
        root_ = home_.root() / "sys" / "class" / "net";
        fs::create_directories(root_ / "wlan0" / "wireless");
        fs::create_directories(root_ / "wlp2s0" / "phy80211");
        writeFile(root_ / "enp3s0" / "uevent", "INTERFACE=enp3s0\nIFINDEX=2\n");
        writeFile(root_ / "wwan0" / "uevent", "DEVTYPE=wwan\nINTERFACE=wwan0\nIFINDEX=5\n");
        writeFile(root_ / "usb0" / "uevent", "INTERFACE=usb0\nDEVTYPE=wwan\n");
        // This directory holds no uevent and no wireless marker, so its expected Mobile kind can
        // only come from its name.
        fs::create_directories(root_ / "wwp0s20f0u6");
        writeFile(root_ / "tun0" / "uevent", "DEVTYPE=tun\n");
    }

    // home_ owns the temporary root for the fixture's lifetime. root_ is set in SetUp and passed
    // as the net class folder.
    TestHome home_;
    fs::path root_;
};

TEST_F(FakeNetClass, ClassifiesEachInterface) {
    using K = TLYUtil::LinkKind;
    const std::vector<std::pair<std::string, K>> cases = {
        {"wlan0", K::Wireless}, {"wlp2s0", K::Wireless},    {"enp3s0", K::Other}, {"wwan0", K::Mobile},
        {"usb0", K::Mobile},    {"wwp0s20f0u6", K::Mobile}, {"tun0", K::Other},   {"missing0", K::Other},
    };
    // missing0 has no directory at all and is expected to be Other.
    for (const auto& [name, kind] : cases) EXPECT_EQ(TLYUtil::linkKind(name, root_), kind) << name;
}

TEST_F(FakeNetClass, AccessIsCellularOnlyWhenEveryLinkIsAModem) {
    // An empty list gives the empty string. "CellNetwork" requires every link to be Mobile. Any
    // Wireless or Other link, even a wired or tunnel one, gives "WiFi".
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, ""},
        {{"wwan0"}, "CellNetwork"},
        {{"wwan0", "usb0", "wwp0s20f0u6"}, "CellNetwork"},
        {{"wlan0"}, "WiFi"},
        {{"wlp2s0"}, "WiFi"},
        {{"enp3s0"}, "WiFi"},
        {{"wwan0", "wlan0"}, "WiFi"},
        {{"enp3s0", "wwan0"}, "WiFi"},
        {{"tun0"}, "WiFi"},
    };
    for (const auto& [names, access] : cases) {
        // The joined names only label a failure.
        std::string joined;
        for (const auto& n : names) joined += n + " ";
        EXPECT_EQ(TLYUtil::accessFor(names, root_), access) << joined;
    }
}

TEST(TLYUtilInterfaces, ListsNoLoopbackAndOnlyRealInterfaces) {
    // Reads the real host, so only properties are checked: no loopback, each name present under
    // /sys/class/net, and no name listed twice.
    const auto names = TLYUtil::ipv4InterfaceNames();
    for (const auto& name : names) {
        EXPECT_NE(name, "lo");
        EXPECT_TRUE(fs::exists(fs::path("/sys/class/net") / name)) << name;
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }
    // The access string is empty exactly when no interface is listed, matching the empty-list case
    // of accessFor.
    EXPECT_EQ(TLYUtil::accessString().empty(), names.empty());
}

// --- Machine files ----------------------------------------------------------------------

TEST(TLYUtilMachineFiles, ReadsTheDmiProductNameAndSkipsPlaceholders) {
    TestHome home;
    // Surrounding spaces and the trailing newline are trimmed. Common firmware placeholder texts
    // and a blank line give the empty string.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ThinkPad X1 Carbon 5th\n", "ThinkPad X1 Carbon 5th"},
        {"  Standard PC (Q35 + ICH9, 2009)  \n", "Standard PC (Q35 + ICH9, 2009)"},
        {"To Be Filled By O.E.M.\n", ""},
        {"System Product Name\n", ""},
        {"Default string\n", ""},
        {"\n", ""},
    };
    const fs::path dmi = home.root() / "dmi";
    for (const auto& [content, expected] : cases) {
        // Each case overwrites the same file in the same folder.
        writeFile(dmi / "product_name", content);
        EXPECT_EQ(TLYUtil::dmiProductName(dmi), expected) << content;
    }
    // A folder with no product_name file gives the empty string.
    EXPECT_EQ(TLYUtil::dmiProductName(home.root() / "nowhere"), "");
}

TEST(TLYUtilMachineFiles, DeviceModelFallsBackToTheArchitecture) {
    utsname name{};
    ASSERT_EQ(::uname(&name), 0);
    // The expected model is the DMI product name when there is one, and otherwise the machine
    // field that uname reports.
    const std::string dmi = TLYUtil::dmiProductName("/sys/class/dmi/id");
    EXPECT_EQ(TLYUtil::deviceModelString(), dmi.empty() ? std::string(name.machine) : dmi);
    EXPECT_FALSE(TLYUtil::deviceModelString().empty());
}

TEST(TLYUtilMachineFiles, ReadsVersionIdFromOsRelease) {
    TestHome home;
    struct Case {
        std::string etc;
        std::string usrLib;
        std::string expected;
    };
    // /etc/os-release is preferred, and usr/lib/os-release is read only when the /etc file is
    // absent. Double-quoted, single-quoted and bare values are accepted, comment lines and keys
    // like VERSION_IDX are skipped, and an escaped quote inside a value is unescaped.
    const std::vector<Case> cases = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "", "12"},
        {"VERSION_ID=22.04\n", "", "22.04"},
        {"VERSION_ID='3.19'\n", "", "3.19"},
        {"# VERSION_ID=\"9\"\nVERSION_IDX=1\nVERSION_ID=\"a\\\"b\"\n", "", "a\"b"},
        {"ID=arch\n", "VERSION_ID=99\n", ""},  // /etc wins even without a version
        {"", "VERSION_ID=\"40\"\n", "40"},
        {"", "", ""},
    };
    int index = 0;
    for (const auto& [etc, usrLib, expected] : cases) {
        // Each case gets its own numbered subfolder, so files from earlier cases cannot leak into
        // later ones.
        const fs::path root = home.root() / std::to_string(index++);
        fs::create_directories(root);
        // Empty text means the file is not created at all, which is how the later cases reach the
        // usr/lib fallback.
        if (!etc.empty()) writeFile(root / "etc" / "os-release", etc);
        if (!usrLib.empty()) writeFile(root / "usr" / "lib" / "os-release", usrLib);
        EXPECT_EQ(TLYUtil::osReleaseVersion(root), expected) << etc << " | " << usrLib;
    }
}

// Runs on the real host.
TEST(TLYUtilMachineFiles, SystemVersionIsNeverEmpty) { EXPECT_FALSE(TLYUtil::osVersionString().empty()); }

// --- Locale and time zone ----------------------------------------------------------------

TEST(TLYUtilLocale, SplitsLocaleNames) {
    struct Case {
        const char* name;
        const char* country;
        const char* language;
    };
    // The codeset after '.' and the modifier after '@' are dropped. The country is uppercased
    // ("pt_br" gives "BR") and a numeric region such as 419 is kept. C, POSIX and a language part
    // that is not letters give nothing. "fr_?" keeps the language but has no country.
    const std::vector<Case> cases = {
        {"zh_CN.UTF-8", "CN", "zh-CN"},
        {"en_US", "US", "en-US"},
        {"de", "", "de"},
        {"sr_RS@latin", "RS", "sr-RS"},
        {"es_419.UTF-8", "419", "es-419"},
        {"pt_br", "BR", "pt-BR"},
        {"C", "", ""},
        {"C.UTF-8", "", ""},
        {"POSIX", "", ""},
        {"", "", ""},
        {"12_AB", "", ""},
        {"fr_?", "", "fr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TLYUtil::countryOfLocale(c.name), c.country) << c.name;
        EXPECT_EQ(TLYUtil::languageOfLocale(c.name), c.language) << c.name;
    }
}

TEST(TLYUtilLocale, ReadsCountryAndLanguageFromTheEnvironment) {
    struct Case {
        const char* lcAll;
        const char* lcTime;
        const char* lcMessages;
        const char* lang;
        const char* language;
        const char* country;
        const char* preferred;
    };
    // Country is taken from LC_ALL, then LC_TIME, then LANG; LC_MESSAGES does not count. Language
    // comes from LANGUAGE, then LC_ALL, then LC_MESSAGES, then LANG. In LANGUAGE's colon list,
    // empty and C entries are skipped, and the list is used only when the locale itself is real.
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", nullptr, "CN", "zh-CN"},
        {nullptr, "de_DE.UTF-8", nullptr, "en_US.UTF-8", nullptr, "DE", "en-US"},
        {"fr_CA.UTF-8", "de_DE.UTF-8", "it_IT", "en_US.UTF-8", nullptr, "CA", "fr-CA"},
        {nullptr, nullptr, "ja_JP.UTF-8", "en_GB.UTF-8", nullptr, "GB", "ja-JP"},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "zh_TW:en", "US", "zh-TW"},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", ":C:de", "US", "de"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "de", "", ""},  // LANGUAGE counts only beside a real locale
        {nullptr, nullptr, nullptr, nullptr, nullptr, "", ""},
        {"", nullptr, nullptr, "nl_NL", nullptr, "NL", "nl-NL"},  // empty counts as unset
    };
    for (const auto& c : cases) {
        // The scope lives inside the loop body, so it ends with each case before the next one sets
        // its own values.
        EnvironmentScope scope({{"LC_ALL", c.lcAll},
                                {"LC_TIME", c.lcTime},
                                {"LC_MESSAGES", c.lcMessages},
                                {"LANG", c.lang},
                                {"LANGUAGE", c.language}});
        // Only labels a failure. "-" marks an unset value.
        const std::string label = std::string(c.lang ? c.lang : "-") + " " + (c.language ? c.language : "-");
        EXPECT_EQ(TLYUtil::countryString(), c.country) << label;
        EXPECT_EQ(TLYUtil::languageString(), c.preferred) << label;
    }
}

TEST(TLYUtilTime, TimezoneIsWholeHoursTruncatedTowardZero) {
    // POSIX zones count west as positive: "NST3:30" is GMT-3:30.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"NST3:30", "-3"}, {"UTC0", "0"},      {"IST-5:30", "5"},    {"NPT-5:45", "5"},
        {"XXX-14", "14"},  {"<-12>12", "-12"}, {"ACDT-10:30", "10"}, {"MART9:30", "-9"},
    };
    for (const auto& [zone, hours] : cases) {
        // Each case sets its own zone for one iteration only.
        ZoneScope scope(zone);
        EXPECT_EQ(TLYUtil::timezoneString(1700000000), hours) << zone;
        // The form without a moment uses the current time. These zones have no daylight rule, so
        // it must match the explicit moment.
        EXPECT_EQ(TLYUtil::timezoneString(), hours) << zone;
    }
}

TEST(TLYUtilTime, TimezoneFollowsDaylightSaving) {
    // This zone has a daylight-saving rule, so the offset depends on the moment passed in.
    ZoneScope scope("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(TLYUtil::timezoneString(1700000000), "-5");  // 14 November 2023
    // The second moment falls inside the rule's summer period, so the offset moves one hour east.
    EXPECT_EQ(TLYUtil::timezoneString(1690000000), "-4");  // 22 July 2023
}

TEST(TLYUtilTime, FormatsLocalTimeAndDate) {
    struct Case {
        const char* zone;
        std::time_t moment;
        const char* time;
        const char* date;
    };
    // Moment 1700000000 is 22:13:20 UTC. IST adds 5:30 and rolls into the next day at 03:43:20.
    // NST subtracts 3:30 to give 18:43:20 on the same day.
    const std::vector<Case> cases = {
        {"UTC0", 0, "00:00:00", "1970-01-01"},
        {"UTC0", 1700000000, "22:13:20", "2023-11-14"},
        {"IST-5:30", 1700000000, "03:43:20", "2023-11-15"},
        {"NST3:30", 1700000000, "18:43:20", "2023-11-14"},
    };
    for (const auto& c : cases) {
        ZoneScope scope(c.zone);
        EXPECT_EQ(TLYUtil::timeString(c.moment), c.time) << c.zone;
        EXPECT_EQ(TLYUtil::dateString(c.moment), c.date) << c.zone;
    }
}

// --- Screen --------------------------------------------------------------------------------

TEST(TLYUtilScreen, GivesPixelsHeightFirst) {
    struct Case {
        double width, height;
        std::optional<double> scale;
        const char* expected;
    };
    // The height comes first, times the scale when one is given, and each side is cut to a whole
    // number. For example, 100.3 x 200.1 at scale 2.5 gives 250.75 and 500.25, shown as "500 x
    // 250".
    const std::vector<Case> cases = {
        {320, 480, 2.0, "960 x 640"},     {320, 480, std::nullopt, "480 x 320"},
        {414, 736, 3.0, "2208 x 1242"},   {320.9, 568.5, std::nullopt, "568 x 320"},
        {100.3, 200.1, 2.5, "500 x 250"},
    };
    for (const auto& c : cases) {
        TLYUtil::setScreenSize(c.width, c.height, c.scale);
        EXPECT_EQ(TLYUtil::resolutionString(), c.expected) << c.width << "x" << c.height;
    }
    // The screen size is state shared across tests, so it is cleared here for whatever runs next.
    TLYUtil::clearScreenSize();
}

TEST(TLYUtilScreen, IgnoresImpossibleSizesAndDefaultsToThePhoneDisplay) {
    // Clears first, in case an earlier test left a size set.
    TLYUtil::clearScreenSize();
    // With nothing set, the answer is the fixed default.
    EXPECT_EQ(TLYUtil::resolutionString(), "1136 x 640");
    // This is the only valid size in the test. Every later call passes NaN, infinity, a negative
    // or zero side, a zero or NaN scale, or an absurdly large value, and must leave it in place.
    TLYUtil::setScreenSize(1280, 800, 1.0);
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    TLYUtil::setScreenSize(nan, 800, 1.0);
    TLYUtil::setScreenSize(1280, inf, std::nullopt);
    TLYUtil::setScreenSize(-1, 800, std::nullopt);
    TLYUtil::setScreenSize(0, 800, std::nullopt);
    TLYUtil::setScreenSize(1280, 800, 0.0);
    TLYUtil::setScreenSize(1280, 800, nan);
    TLYUtil::setScreenSize(1e9, 800, std::nullopt);
    TLYUtil::setScreenSize(1280, 800, 1e6);
    // Height first: 800 x 1280 at scale 1.0.
    EXPECT_EQ(TLYUtil::resolutionString(), "800 x 1280");
    TLYUtil::clearScreenSize();
}

// --- Bundle facts and identifiers ------------------------------------------------------------

TEST(TLYUtilBundle, ReadsTheResourcesInfoPlist) {
    TestHome home;
    const fs::path resources = home.root() / "resources";
    writeFile(resources / "Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleIdentifier</key><string>org.example.Clock</string>"
              "<key>CFBundleVersion</key><string>41</string>"
              "<key>CFBundleShortVersionString</key><string>4.1</string>"
              "<key>CFBundleDisplayName</key><string>时间 Clock</string>"
              "</dict></plist>\n");
    // The variable names the folder holding Info.plist for the calls below.
    EnvironmentScope scope({{"TOLVANE_RESOURCES", resources.c_str()}});
    EXPECT_EQ(TLYUtil::appPackageNameString(), "org.example.Clock");
    EXPECT_EQ(TLYUtil::appVersionString(), "41");
    EXPECT_EQ(TLYUtil::appVersionString(""), "41");
    // A non-empty argument replaces the bundle version, while an empty one falls back to the
    // plist.
    EXPECT_EQ(TLYUtil::appVersionString("5.0-beta"), "5.0-beta");
    EXPECT_EQ(TLYUtil::appShortVersionString(), "4.1");
    // Non-ASCII display names come back as written.
    EXPECT_EQ(TLYUtil::appDisplayNameString(), "时间 Clock");

    writeFile(resources / "Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
              "<key>CFBundleVersion</key><string>42</string></dict></plist>");
    // The rewritten file's value is returned, so the plist is read again rather than kept from the
    // first reads. Keys the new file lacks now give empty strings.
    EXPECT_EQ(TLYUtil::appVersionString(), "42");
    EXPECT_EQ(TLYUtil::appDisplayNameString(), "");
    EXPECT_EQ(TLYUtil::appPackageNameString(), "");

    fs::remove(resources / "Info.plist");
    // With the file removed, every bundle fact is empty.
    EXPECT_EQ(TLYUtil::appVersionString(), "");
    EXPECT_EQ(TLYUtil::appShortVersionString(), "");
}

TEST(TLYUtilIdentifiers, VendorIdentifierIsARandomUuidKeptPerHome) {
    std::string first;
    {
        TestHome home;
        first = TLYUtil::deviceIDVendorString();
        ASSERT_EQ(first.size(), 36u);
        uuid_t parsed;
        // uuid_parse returns 0 only for well-formed UUID text of 36 characters.
        EXPECT_EQ(::uuid_parse(first.c_str(), parsed), 0);
        EXPECT_EQ(upper(first), first);
        EXPECT_EQ(TLYUtil::deviceIDVendorString(), first);
        // The identifier is stored under "TLYVendorID" in the home's standard preferences, which
        // is why the second call returns the same value.
        EXPECT_EQ(platform::Preferences::standard().string("TLYVendorID"), first);

        // A damaged stored value is replaced, not sent.
        platform::Preferences::standard().set("TLYVendorID", platform::Value("not-a-uuid"));
        // A stored value that is not a UUID is replaced with a fresh 36-character one.
        const std::string replaced = TLYUtil::deviceIDVendorString();
        EXPECT_EQ(replaced.size(), 36u);
        EXPECT_NE(replaced, "not-a-uuid");
    }
    TestHome other;
    // A new home has no stored value, so a new random identifier is made.
    EXPECT_NE(TLYUtil::deviceIDVendorString(), first);
}

TEST(TLYUtilIdentifiers, FactsThisMachineCannotSupply) {
    // Each of these has a fixed answer in this build: empty text, no value, or a constant string.
    EXPECT_EQ(TLYUtil::deviceIDAdverString(), "");
    EXPECT_EQ(TLYUtil::carrierString(), "");
    EXPECT_FALSE(TLYUtil::deviceMacAddressString().has_value());
    EXPECT_FALSE(TLYUtil::itemIdString().has_value());
    EXPECT_FALSE(TLYUtil::pDateString().has_value());
    EXPECT_EQ(TLYUtil::sdkTypeString(), "iOS");
    EXPECT_EQ(TLYUtil::osString(), "iOS");
    EXPECT_EQ(TLYUtil::sdkVersionString(), "2.2.1.SharedID");
}

TEST(TLYUtilIdentifiers, SharedIdentifierIsStableAndPublishedInTheHomesPasteboards) {
    TestHome home;
    const fs::path pasteboards = home.root() / "pasteboards";
    // Points the shared pasteboards at a folder inside the test home.
    EnvironmentScope scope({{"TOLVANE_SHARED_PASTEBOARDS", pasteboards.c_str()}});

    const std::string id = TLYUtil::sharedIDString();
    // 40 characters, all lowercase hex digits, checked on the next line.
    ASSERT_EQ(id.size(), 40u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(TLYUtil::sharedIDString(), id);

    // The identifier is kept in this home's preferences and published in the
    // first slot of the folder the environment names.
    const auto record = platform::Preferences::standard().object("SharedID");
    ASSERT_TRUE(record && record->isMap());
    ASSERT_TRUE(record->asMap().find("SharedID"));
    EXPECT_EQ(record->asMap().find("SharedID")->stringOr(""), id);
    // The lookup uses the same folder the environment named, so the slot found is the one the call
    // above published.
    const auto slot = platform::SharedPasteboard::pasteboardWithName(
        TallySharedID::slotName(0), platform::SharedPasteboard::IfMissing::AnswerNothing, pasteboards);
    ASSERT_TRUE(slot);
    const platform::ValueMap published = TallySharedID::_getDictFromPasteboard(*slot);
    ASSERT_TRUE(published.find("SharedID"));
    EXPECT_EQ(published.find("SharedID")->stringOr(""), id);
}

// --- JSON shortcuts -------------------------------------------------------------------------

platform::Value decimal(std::string_view text) { return platform::Value(platform::Decimal::parse(text).value()); }

TEST(TLYUtilJson, FragmentIsCompactInMapOrderAndReadsBackEqual) {
    using platform::Value;
    using platform::ValueArray;
    using platform::ValueMap;
    struct Case {
        Value value;
        std::string text;
    };
    // Output has no whitespace and keeps map insertion order ("z" before "a"). Decimals keep their
    // written form ("-2.5e3"), newlines and quotes are escaped, and non-ASCII text stays as raw
    // UTF-8 bytes.
    const std::vector<Case> cases = {
        {ValueMap{{"z", Value(1)}, {"a", ValueArray{Value(true), Value(), decimal("-2.5e3")}}},
         R"({"z":1,"a":[true,null,-2.5e3]})"},
        {ValueArray{Value("line\nbreak \"quoted\""), Value("\xE9\xAB\x98\xE6\x95\x88"), ValueMap{}},
         "[\"line\\nbreak \\\"quoted\\\"\",\"\xE9\xAB\x98\xE6\x95\x88\",{}]"},
        {ValueMap{{"event", ValueArray{ValueMap{{"tag", Value("record")}, {"acc", Value(3)}}}}},
         R"({"event":[{"tag":"record","acc":3}]})"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> text = TLYUtil::JSONFragment(c.value);
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.text);
        const std::optional<Value> back = TLYUtil::JSONValue(*text);
        ASSERT_TRUE(back) << *text;
        // Parsing the text must give a value equal to the original.
        EXPECT_TRUE(*back == c.value) << *text;
        // Equality alone might not compare order, so the key sequences are compared directly.
        if (back->isMap()) {
            // Map order survives the round trip, not only the members.
            std::vector<std::string> sent, read;
            for (const auto& entry : c.value.asMap()) sent.push_back(entry.first);
            for (const auto& entry : back->asMap()) read.push_back(entry.first);
            EXPECT_EQ(read, sent);
        }
    }
    // Any single value is a fragment.
    EXPECT_EQ(TLYUtil::JSONFragment(Value("text")), std::optional<std::string>("\"text\""));
    EXPECT_EQ(TLYUtil::JSONFragment(Value(false)), std::optional<std::string>("false"));
    EXPECT_EQ(TLYUtil::JSONFragment(decimal("0.1")), std::optional<std::string>("0.1"));
}

TEST(TLYUtilJson, FailuresAnswerNone) {
    using platform::Value;
    // Dates and raw data have no JSON form and give an empty optional, even when nested inside an
    // array.
    EXPECT_FALSE(TLYUtil::JSONFragment(Value(platform::Date{1})));
    EXPECT_FALSE(TLYUtil::JSONFragment(Value(platform::Data{1, 2})));
    EXPECT_FALSE(TLYUtil::JSONFragment(platform::ValueArray{Value(1), Value(platform::Date{1})}));
    // JSONValue rejects empty text, trailing commas, missing values, trailing text, unclosed
    // objects, and top-level scalars such as a lone string or number.
    for (const char* text : {"", "[1,]", "{\"a\":}", "\"only a text\"", "42", "[1] x", "{\"a\":1"}) {
        EXPECT_FALSE(TLYUtil::JSONValue(text)) << text;
    }
}

// The text as an extended regular expression that matches only itself.
std::string literally(std::string_view text) {
    std::string pattern;
    for (char c : text) {
        // Only extended-regex metacharacters get a backslash. Other bytes, newlines included, stay
        // as they are and match themselves.
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

TEST(TLYUtilJsonDeathTest, FailuresLogTheErrorTrace) {
    // The threadsafe style starts the child as a fresh run of the test binary, not a fork of the
    // current state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // TOLVANE_LOG is unset in the scope, so the fresh child starts from a known logging switch.
    EnvironmentScope scope({{"TOLVANE_LOG", nullptr}});
    const std::string expected =
        "tolvane: -JSONFragment failed. Error trace is: (Error Domain=org.Kelvora.JSON.ErrorDomain Code=1 "
        "\"JSON serialisation not supported for Date\")\n"
        "tolvane: -JSONValue failed. Error trace is: (Error Domain=org.Kelvora.JSON.ErrorDomain Code=2 "
        "\"No digits after initial minus\", Error Domain=org.Kelvora.JSON.ErrorDomain Code=3 "
        "\"Object value expected for key: k\")\n";
    // Each failure writes exactly one line with its error trace. The JSONValue line lists two
    // chained errors, the inner parse error first. The child flushes stderr itself because _Exit
    // skips destructors and atexit handlers. The anchors require the output to be exactly these
    // lines.
    EXPECT_EXIT(
        {
            // Successful calls log nothing.
            TLYUtil::JSONFragment(platform::Value(1));
            TLYUtil::JSONValue("[]");
            TLYUtil::JSONFragment(platform::Value(platform::Date{1}));
            TLYUtil::JSONValue(R"({"k":-})");
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^" + literally(expected) + "$");
}

// --- Debug log -------------------------------------------------------------------------------

TEST(TLYUtilDebugLogDeathTest, WritesOnlyWhileEnabled) {
    // The threadsafe style runs the block in a freshly started child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child starts afresh, so the log reads its switch from this environment.
    EnvironmentScope scope({{"TOLVANE_LOG", nullptr}});
    // Only the message logged while the switch is on may appear, with its prefix. The anchored
    // pattern fails if either hidden message is written.
    EXPECT_EXIT(
        {
            TLYUtil::setDebugLogEnabled(false);
            TLYUtil::debugLog("hidden");
            TLYUtil::setDebugLogEnabled(true);
            TLYUtil::debugLog("shown 42");
            TLYUtil::setDebugLogEnabled(false);
            TLYUtil::debugLog("hidden again");
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^tolvane: Tally: shown 42\n$");
}

}  // namespace
}  // namespace tolvane::analytics
