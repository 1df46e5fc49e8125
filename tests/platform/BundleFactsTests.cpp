/*
 * Checks how bundle facts are read from a property list: the checks for mail addresses, host names
 * and store identifiers; the facts a well-formed list yields; the values refused and left empty
 * when malformed or not text; the escaped one-line log of each refusal; the short version; and the
 * bundle shipped with the test resources. Property lists are built as text by plist() and entry(),
 * so each test states only its keys.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/BundleFacts.h"
#include "support/EnvironmentScope.h"

namespace tolvane::platform {
namespace {

// Wraps the entries in a property list's outer dictionary.
std::string plist(std::string_view entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + std::string(entries) +
           "</dict></plist>";
}

// The value goes in unescaped, so XML character references in it reach the parser as written and
// are decoded there.
std::string entry(std::string_view key, std::string_view value) {
    return "<key>" + std::string(key) + "</key><string>" + std::string(value) + "</string>";
}

TEST(BundleFacts, MailAddresses) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"feedback@tolvane.org", true},
        {"first.last+tolvane@mail.example.com", true},
        {"o'brien@example.ie", true},
        {"", false},
        {"feedback", false},
        {"@tolvane.org", false},
        {"feedback@localhost", false},
        {"feedback@tolvane.org?cc=someone@else.org", false},
        {"a&b@tolvane.org", false},
        {"a b@tolvane.org", false},
        {"a%40b@tolvane.org", false},
        {".feedback@tolvane.org", false},
        {"feed..back@tolvane.org", false},
        {"feedback@-tolvane.org", false},
        {"feedback@tolvane..org", false},
        {"反馈@tolvane.org", false},
    };
    // Each text is checked alone; query parts, spaces, percent escapes, leading or doubled dots, a
    // bare host, a domain that starts with a hyphen, and non-ASCII local parts are refused in the
    // cases above.
    for (const auto& c : cases) EXPECT_EQ(BundleFacts::isMailAddress(c.text), c.valid) << c.text;
}

TEST(BundleFacts, HostsAndStoreIdentifiers) {
    const struct {
        const char* text;
        bool host;
        bool id;
    } cases[] = {
        {"itunes.apple.com", true, false},
        {"localhost", true, false},
        {"1234567890", true, true},
        {"", false, false},
        {"itunes.apple.com/path", false, false},
        {"itunes.apple.com:443", false, false},
        {"-bad.example", false, false},
        {"12 34", false, false},
        {"-12", false, false},
        {"12345678901234567890", true, false},
    };
    // The same text goes through both checks: text of digits alone is also a host name, and the
    // 20-digit case passes as a host but not as a store identifier.
    for (const auto& c : cases) {
        EXPECT_EQ(BundleFacts::isHostName(c.text), c.host) << c.text;
        EXPECT_EQ(BundleFacts::isStoreId(c.text), c.id) << c.text;
    }
}

TEST(BundleFacts, ReadsTheFactsAndRefusesWhatIsMalformed) {
    const BundleFacts good = BundleFacts::fromXml(
        plist(entry("CFBundleShortVersionString", "1.0.0") + entry("AppStoreHost", "itunes.apple.com") +
              entry("AppStoreId", "987654321") + entry("FeedbackAddress", "feedback@tolvane.org") +
              entry("MakerName", "Tolvane 工作室")));
    EXPECT_EQ(good.version(), "1.0.0");
    EXPECT_EQ(good.shortVersion(), "1.0");
    EXPECT_EQ(good.storeHost(), "itunes.apple.com");
    EXPECT_EQ(good.storeId(), "987654321");
    EXPECT_EQ(good.feedbackAddress(), "feedback@tolvane.org");
    EXPECT_EQ(good.makerName(), "Tolvane 工作室");

    const BundleFacts bad =
        BundleFacts::fromXml(plist(entry("AppStoreHost", "evil.example/x?y") + entry("AppStoreId", "12ab") +
                                   entry("FeedbackAddress", "me@x.org?bcc=them@y.org")));
    // Each refused value leaves its fact empty.
    EXPECT_EQ(bad.storeHost(), "");
    EXPECT_EQ(bad.storeId(), "");
    EXPECT_EQ(bad.feedbackAddress(), "");

    // Text that is no property list yields empty facts rather than a failure.
    const BundleFacts none = BundleFacts::fromXml("not a property list");
    EXPECT_EQ(none.version(), "");
    EXPECT_EQ(none.makerName(), "");
}

// A refused value is named in one line of the log, escaped, whatever it holds
// or whatever kind of value it is.
TEST(BundleFacts, ARefusedValueIsLoggedEscapedOnOneLine) {
    // Log output is captured from stderr for this parse alone, with TOLVANE_LOG given no value
    // within this scope.
    testsupport::EnvironmentScope logging{{"TOLVANE_LOG", nullptr}};
    ::testing::internal::CaptureStderr();
    // The host value holds a newline, a tab and the references &#27; and &#7;, which the log shows
    // as \n, \t, \x1b and \x07 inside quotes; the valid store identifier in the same list is still
    // kept.
    const BundleFacts facts = BundleFacts::fromXml(plist(
        entry("AppStoreHost", "evil.example\ntolvane: forged line\t&#27;]0;title&#7;") +
        "<key>FeedbackAddress</key><array><string>feedback@tolvane.org</string></array>" +
        "<key>MakerName</key><dict><key>name</key><string>x</string></dict>" + entry("AppStoreId", "987654321")));
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(facts.storeHost(), "");
    EXPECT_EQ(facts.feedbackAddress(), "");
    EXPECT_EQ(facts.makerName(), "");
    EXPECT_EQ(facts.storeId(), "987654321");
    EXPECT_EQ(logged,
              "tolvane: Info.plist: refused AppStoreHost \"evil.example\\ntolvane: forged "
              "line\\t\\x1b]0;title\\x07\"; it stays unset\n"
              "tolvane: Info.plist: refused FeedbackAddress (a list, not a text); it stays unset\n"
              "tolvane: Info.plist: refused MakerName (a dictionary, not a text); it stays unset\n");
}

TEST(BundleFacts, ShortVersionKeepsTheFirstTwoParts) {
    const struct {
        const char* version;
        const char* shortVersion;
    } cases[] = {{"1.0.0", "1.0"}, {"2.3", "2.3"}, {"4", "4"}, {"1.2.3.4", "1.2"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(BundleFacts::fromXml(plist(entry("CFBundleShortVersionString", c.version))).shortVersion(),
                  c.shortVersion)
            << c.version;
}

TEST(BundleFacts, TheShippedBundleSaysWhoMakesTolvaneAndItsVersion) {
    ::setenv("TOLVANE_RESOURCES", TOLVANE_TEST_RESOURCES, 1);
    const BundleFacts shipped = BundleFacts::current();
    EXPECT_EQ(shipped.shortVersion(), "1.0");
    EXPECT_EQ(shipped.makerName(), "Tolvane");
    EXPECT_EQ(shipped.storeHost(), "itunes.apple.com");
}

}  // namespace
}  // namespace tolvane::platform
