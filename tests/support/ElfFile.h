#pragma once

#include <cstdint>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/ExecutableImage.h"
#include "platform/Files.h"

namespace tolvane::testsupport {

// The GNU build id of a 64-bit ELF file, read from the file's own program
// headers: a second way to the id the running program finds in memory.
inline std::vector<std::uint8_t> buildIdOfFile(const std::filesystem::path& file) {
    const std::string bytes = platform::readBytes(file).value_or(std::string());
    if (bytes.size() < sizeof(Elf64_Ehdr)) return {};
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        const std::size_t at = header.e_phoff + i * std::size_t{header.e_phentsize};
        if (at + sizeof segment > bytes.size()) return {};
        std::memcpy(&segment, bytes.data() + at, sizeof segment);
        if (segment.p_type != PT_NOTE || segment.p_offset + segment.p_filesz > bytes.size()) continue;
        const auto* notes = reinterpret_cast<const std::uint8_t*>(bytes.data() + segment.p_offset);
        auto id = platform::ExecutableImage::buildIdFromNotes({notes, segment.p_filesz}, segment.p_align);
        if (!id.empty()) return id;
    }
    return {};
}

}  // namespace tolvane::testsupport
