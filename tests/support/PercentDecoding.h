#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane::testsupport {

// The text a percent-encoded form value stands for, as the analytics service
// reads "content=".
inline std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace tolvane::testsupport
