/*
 * Checks how the platform layer picks the interface language from locale environment variables,
 * how translate hands back source texts until a translator function is installed, and how
 * withArguments fills numbered places in a text. Each environment case is set up through its own
 * EnvironmentScope.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Translation.h"
#include "support/EnvironmentScope.h"

namespace tolvane::platform {
namespace {

// One row per environment, in the order the variables are consulted; a null pointer leaves that
// variable out of the row.
struct LocaleCase {
    const char* tolvaneLang;
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
};

// The cases show the order TOLVANE_LANG, LANGUAGE, LC_ALL, LC_MESSAGES, LANG, with an empty value
// passed over like an unset one. Chinese is the fallback for no locale or "C". Only the first
// entry of LANGUAGE decides: "en:zh" gives English, but "de:en" gives Chinese.
TEST(Translation, TheLanguageFollowsTheFirstLocaleVariableThatIsSet) {
    const LocaleCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, Language::Chinese},
        {nullptr, nullptr, nullptr, nullptr, "C", Language::Chinese},
        {nullptr, nullptr, nullptr, nullptr, "en_GB.UTF-8", Language::English},
        {nullptr, nullptr, nullptr, nullptr, "zh_CN.UTF-8", Language::Chinese},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "zh_CN.UTF-8", Language::English},
        {nullptr, nullptr, "zh_TW.UTF-8", "en_US.UTF-8", "en_US.UTF-8", Language::Chinese},
        {nullptr, "en:zh", "zh_CN.UTF-8", nullptr, nullptr, Language::English},
        {nullptr, "de:en", nullptr, nullptr, "en_US.UTF-8", Language::Chinese},
        {nullptr, "", "", "", "en_AU", Language::English},
        {"zh", "en", "en_US.UTF-8", nullptr, "en_US.UTF-8", Language::Chinese},
        {"en", nullptr, nullptr, nullptr, "zh_CN.UTF-8", Language::English},
        {"", nullptr, nullptr, nullptr, "en_US.UTF-8", Language::English},
    };
    for (const auto& c : cases) {
        testsupport::EnvironmentScope scope{{"TOLVANE_LANG", c.tolvaneLang},
                                            {"LANGUAGE", c.language},
                                            {"LC_ALL", c.lcAll},
                                            {"LC_MESSAGES", c.lcMessages},
                                            {"LANG", c.lang}};
        // Null values print as "-", so a failing row names every variable it set.
        EXPECT_EQ(languageOfEnvironment(), c.expected)
            << "TOLVANE_LANG=" << (c.tolvaneLang ? c.tolvaneLang : "-")
            << " LANGUAGE=" << (c.language ? c.language : "-") << " LC_ALL=" << (c.lcAll ? c.lcAll : "-")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "-") << " LANG=" << (c.lang ? c.lang : "-");
    }
}

// Joins all three arguments, so the expected text proves that context, source and number each
// reached the translator.
std::string shout(const char* context, const char* source, int n) {
    return std::string(context) + "|" + source + "|" + std::to_string(n);
}

TEST(Translation, TextsAreTheSourceTextsUntilATranslatorIsInstalled) {
    EXPECT_EQ(translate("Context", "周一"), "周一");
    // The translator is installed for the whole process, so the test puts back nullptr before it
    // ends and later tests see plain source texts again.
    installTranslator(&shout);
    EXPECT_EQ(translate("Context", "周一", 3), "Context|周一|3");
    installTranslator(nullptr);
    EXPECT_EQ(translate("Context", "周一"), "周一");
}

// A place is % and one digit, counted from 1, and each is replaced once. For "%6 %4 %5" with six
// arguments, the places take the sixth, fourth and fifth, giving "Mon 4 May".
TEST(Translation, ArgumentsFillTheirPlacesOnceInAnyOrder) {
    struct Case {
        const char* text;
        std::initializer_list<std::string_view> arguments;
        const char* expected;
    };
    // "%10" with one argument reads only "%1", so the trailing 0 stays and the result is "one0".
    const Case cases[] = {
        {"goal %1 added", {"7"}, "goal 7 added"},
        {"%6 %4 %5", {"2026", "05", "04", "4", "May", "Mon"}, "Mon 4 May"},
        {"%2-%3 %6", {"2026", "05", "04", "4", "May", "周一"}, "05-04 周一"},
        // An argument that looks like a place stays as typed.
        {"%1 (%2)", {"100%2 sure", "x"}, "100%2 sure (x)"},
        // A place without an argument, a lone % and the end of the text stay.
        {"%3 of %1 at 50% %", {"a"}, "%3 of a at 50% %"},
        {"%10", {"one"}, "one0"},
        {"", {"a"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(withArguments(c.text, c.arguments), c.expected) << c.text;
}

}  // namespace
}  // namespace tolvane::platform
