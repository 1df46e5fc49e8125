#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvane::platform {

// Where the program's own executable sits in memory and what identifies the
// file, so that a stack of return addresses taken in one run can be turned into
// symbols later against the same build.
struct ExecutableImage {
    // The executable's file path.
    std::string path;
    // The address at which its ELF header is mapped in this process.
    std::uintptr_t baseAddress = 0;
    // The address the link gave that header: the first loadable segment's
    // virtual address. Base minus link address is the load bias.
    std::uint64_t linkAddress = 0;
    bool is64Bit = false;
    // ELF e_machine (EM_X86_64, EM_386, EM_ARM...).
    std::uint16_t machine = 0;
    // The GNU build id; empty when the link left it out.
    std::vector<std::uint8_t> buildId;

    // The running program's executable, found among the loaded images with
    // dl_iterate_phdr; none when its header is not mapped where expected.
    static std::optional<ExecutableImage> current();

    // The descriptor of the NT_GNU_BUILD_ID note among the notes of one
    // PT_NOTE segment, laid out with the segment's alignment (4 or 8); empty
    // when there is none. Notes that run past the bytes end the search.
    static std::vector<std::uint8_t> buildIdFromNotes(std::span<const std::uint8_t> notes, std::size_t alignment);
};

}  // namespace tolvane::platform
