// language-module-digest: writes the header that tells the programs what the
// language module they were built with digests to, so that they load no other
// (a module cut short or with bytes changed would crash them).
//
//   language-module-digest MODULE HEADER
//
// The header is rewritten only when the digest changed, so that the programs
// are not compiled again for a module relinked the same.

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/LanguageModule.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: language-module-digest MODULE HEADER\n";
        return 2;
    }
    const auto digest = tolvane::platform::LanguageModule::loadedBytesDigest(argv[1]);
    if (!digest) {
        std::cerr << "language-module-digest: " << argv[1] << " is no loadable module\n";
        return 1;
    }
    char value[32];
    std::snprintf(value, sizeof value, "0x%016" PRIx64 "u", *digest);
    const std::string header = std::string("#pragma once\n\n#include <cstdint>\n\n") +
                               "// What the loaded bytes of the language module built with this program digest to.\n" +
                               "inline constexpr std::uint64_t kLanguageModuleDigest = " + value + ";\n";
    std::ifstream existing(argv[2], std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(existing), std::istreambuf_iterator<char>()) == header) return 0;
    existing.close();
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << header;
    out.close();
    if (!out) {
        std::cerr << "language-module-digest: " << argv[2] << " could not be written\n";
        return 1;
    }
    return 0;
}
