#include "platform/ExecutableImage.h"

#include <climits>
#include <cstring>
#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace tolvane::platform {

namespace {

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Rounds value up to a multiple of alignment; for example, roundUp(16, 8) is 16 and roundUp(17, 4)
// is 20.
std::size_t roundUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

std::string executablePath() {
    char buffer[PATH_MAX];
    // One byte of room is kept free; a failed call (-1) or an empty result both give an empty
    // path.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// The first image dl_iterate_phdr reports is the main program.
int takeMainProgram(dl_phdr_info* info, std::size_t, void* data) {
    // Returning 1 on every path stops dl_iterate_phdr after the first image, so found is left
    // empty whenever that image fails a check.
    auto& found = *static_cast<std::optional<ExecutableImage>*>(data);
    const ElfW(Phdr)* headerSegment = nullptr;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        // The loadable segment at file offset 0 is the one that maps the ELF header.
        if (segment.p_type == PT_LOAD && segment.p_offset == 0) {
            headerSegment = &segment;
            break;
        }
    }
    if (!headerSegment) return 1;

    ExecutableImage image;
    // dlpi_addr is the load bias, so adding the link address gives where the header actually sits.
    image.baseAddress = info->dlpi_addr + headerSegment->p_vaddr;
    image.linkAddress = headerSegment->p_vaddr;
    const auto* ident = reinterpret_cast<const unsigned char*>(image.baseAddress);
    // If the mapped bytes do not start with the ELF magic, no image is reported.
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) return 1;
    image.is64Bit = ident[EI_CLASS] == ELFCLASS64;
    // e_machine sits at the same offset in both classes.
    std::memcpy(&image.machine, ident + offsetof(Elf64_Ehdr, e_machine), sizeof image.machine);

    // Stops at the first PT_NOTE segment that yields a build id; later note segments are skipped.
    for (ElfW(Half) i = 0; i < info->dlpi_phnum && image.buildId.empty(); ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        const auto* notes = reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + segment.p_vaddr);
        // Any segment alignment other than 8 is read with 4-byte note padding.
        image.buildId = ExecutableImage::buildIdFromNotes({notes, segment.p_memsz}, segment.p_align == 8 ? 8 : 4);
    }
    image.path = executablePath();
    found = std::move(image);
    return 1;
}

}  // namespace

std::optional<ExecutableImage> ExecutableImage::current() {
    std::optional<ExecutableImage> found;
    dl_iterate_phdr(takeMainProgram, &found);
    return found;
}

std::vector<std::uint8_t> ExecutableImage::buildIdFromNotes(std::span<const std::uint8_t> notes,
                                                            std::size_t alignment) {
    if (alignment != 8) alignment = 4;
    constexpr std::size_t headerSize = 12;  // namesz, descsz, type
    std::size_t at = 0;
    // Every note starts with three 32-bit words in host byte order; fewer than 12 remaining bytes
    // end the search.
    while (notes.size() - at >= headerSize) {
        const std::size_t nameSize = read32(notes, at);
        const std::size_t descSize = read32(notes, at + 4);
        const std::uint32_t type = read32(notes, at + 8);
        const std::size_t nameAt = at + headerSize;
        const std::size_t room = notes.size() - nameAt;
        // The name, with its terminating NUL, must fit in the bytes that follow the header.
        if (nameSize > room) break;
        // Name and descriptor start at offsets aligned from the note's start.
        const std::size_t descAt = at + roundUp(headerSize + nameSize, alignment);
        if (descAt > notes.size() || descSize > notes.size() - descAt) break;
        // "GNU" with its NUL is exactly 4 bytes; the build id is the descriptor that follows it.
        if (type == NT_GNU_BUILD_ID && nameSize == 4 && std::memcmp(notes.data() + nameAt, "GNU", 4) == 0)
            return {notes.begin() + static_cast<std::ptrdiff_t>(descAt),
                    notes.begin() + static_cast<std::ptrdiff_t>(descAt + descSize)};
        // The next note starts after the descriptor, padded to the alignment. Example: at 0 with a
        // name size of 4 gives descAt 16, and a descriptor size of 20 gives next = roundUp(36, 4)
        // = 36.
        const std::size_t next = at + roundUp(descAt - at + descSize, alignment);
        // A step that does not advance, or that goes past the end, ends the search.
        if (next <= at || next > notes.size()) break;
        at = next;
    }
    return {};
}

}  // namespace tolvane::platform
