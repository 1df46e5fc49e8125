/*
 * Checks typed text for blankness by stripping listed white-space sequences from its front until
 * none matches, and reads a stored description equal to the former prompt as empty.
 */
#include "model/TextRules.h"

#include <algorithm>
#include <iterator>

namespace tolvane::model::textRules {

bool isBlank(std::string_view text) {
    static constexpr std::string_view kBlanks[] = {
        " ",      "\t",     "\n",     "\r",     "\v",     "\f",     "\u00A0", "\u3000", "\u2000", "\u2001", "\u2002",
        "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u200B", "\u202F", "\u205F"};
    while (!text.empty()) {
        const auto blank = std::find_if(std::begin(kBlanks), std::end(kBlanks),
                                        [&](std::string_view b) { return text.substr(0, b.size()) == b; });
        // Sequences compare as UTF-8 bytes, so a leading character outside the list means false at
        // once.
        if (blank == std::end(kBlanks)) return false;
        text.remove_prefix(blank->size());
    }
    return true;
}

std::string_view descriptionOf(std::string_view stored) {
    return stored == kFormerDescriptionPrompt ? std::string_view() : stored;
}

}  // namespace tolvane::model::textRules
