/*
 * Picks the program's language from the environment and looks up translated texts through one
 * process-wide function pointer. installTranslator sets that pointer and translate reads it, with
 * release and acquire ordering. withArguments fills %1 to %9 into a looked-up text.
 */
#include "platform/Translation.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace tolvane::platform {
namespace {

std::atomic<Translator> installed{nullptr};

std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// Only the first two letters count: "en_US.UTF-8" is English, while "C" or "fr_FR" is Chinese.
Language fromCode(std::string_view code) { return code.substr(0, 2) == "en" ? Language::English : Language::Chinese; }

}  // namespace

Language languageOfEnvironment() {
    if (const auto chosen = variable("TOLVANE_LANG"); !chosen.empty()) return fromCode(chosen);
    // LANGUAGE is a list of preferences separated by colons; the first counts.
    if (auto preferred = variable("LANGUAGE"); !preferred.empty()) {
        // "en:zh" gives "en". A leading colon leaves nothing, and the locale variables decide
        // instead.
        preferred = preferred.substr(0, preferred.find(':'));
        if (!preferred.empty()) return fromCode(preferred);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const auto locale = variable(name); !locale.empty()) return fromCode(locale);
    }
    return Language::Chinese;
}

const char* languageCode(Language language) { return language == Language::English ? "en" : "zh"; }

std::string translate(const char* context, const char* source, int n) {
    // The acquire load pairs with the release store in installTranslator, so a translator
    // installed in another thread is fully visible here.
    if (const Translator translator = installed.load(std::memory_order_acquire)) {
        return translator(context, source, n);
    }
    return source;
}

std::string withArguments(std::string_view text, std::initializer_list<std::string_view> arguments) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const std::size_t index = static_cast<std::size_t>(next - '1');
        // "%2 of %1" with {"3", "5"} gives "5 of 3". "%3" with two arguments stays as written.
        // Skipping past the digit keeps an argument's own "%2" from being read again.
        if (text[i] == '%' && next >= '1' && next <= '9' && index < arguments.size()) {
            result += *(arguments.begin() + index);
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

void installTranslator(Translator translator) { installed.store(translator, std::memory_order_release); }

}  // namespace tolvane::platform
