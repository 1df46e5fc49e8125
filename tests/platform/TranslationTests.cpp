#include <gtest/gtest.h>

#include <string>

#include "platform/Translation.h"
#include "support/EnvironmentScope.h"

namespace tolvane::platform {
namespace {

struct LocaleCase {
    const char* tolvaneLang;
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
};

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
        EXPECT_EQ(languageOfEnvironment(), c.expected)
            << "TOLVANE_LANG=" << (c.tolvaneLang ? c.tolvaneLang : "-")
            << " LANGUAGE=" << (c.language ? c.language : "-") << " LC_ALL=" << (c.lcAll ? c.lcAll : "-")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "-") << " LANG=" << (c.lang ? c.lang : "-");
    }
}

std::string shout(const char* context, const char* source, int n) {
    return std::string(context) + "|" + source + "|" + std::to_string(n);
}

TEST(Translation, TextsAreTheSourceTextsUntilATranslatorIsInstalled) {
    EXPECT_EQ(translate("Context", "周一"), "周一");
    installTranslator(&shout);
    EXPECT_EQ(translate("Context", "周一", 3), "Context|周一|3");
    installTranslator(nullptr);
    EXPECT_EQ(translate("Context", "周一"), "周一");
}

}  // namespace
}  // namespace tolvane::platform
