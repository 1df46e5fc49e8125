/*
 * Checks ExecutableImage in two ways. First, ELF note sections are built byte by byte and passed
 * to buildIdFromNotes, which must find the GNU build-id descriptor or return empty bytes for a
 * wrong vendor, a cut note or a size that overruns the data. Second, current() is compared with
 * the running program: its path from /proc/self/exe, the ELF magic at its base address, its word
 * size and machine, and a build id that matches the one read from the file on disk.
 */
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ExecutableImage.h"
#include "support/ElfFile.h"

namespace {

using tolvane::platform::ExecutableImage;
using Bytes = std::vector<std::uint8_t>;

// Writes the lowest byte first: 0x01020304 becomes 04 03 02 01.
void put32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One note: a 12-byte header, then name and descriptor, each padded to `alignment`
// counted from the note's start.
void putNote(Bytes& bytes, std::string_view name, std::uint32_t type, const Bytes& desc, std::size_t alignment) {
    const std::size_t start = bytes.size();
    // The name size counts the terminating NUL, so "GNU" is 4 and "stapsdt" is 8. An empty name is
    // written with size 0 and no NUL.
    const std::size_t nameSize = name.empty() ? 0 : name.size() + 1;
    put32(bytes, static_cast<std::uint32_t>(nameSize));
    put32(bytes, static_cast<std::uint32_t>(desc.size()));
    put32(bytes, type);
    bytes.insert(bytes.end(), name.begin(), name.end());
    if (nameSize) bytes.push_back(0);
    while ((bytes.size() - start) % alignment) bytes.push_back(0);
    bytes.insert(bytes.end(), desc.begin(), desc.end());
    while ((bytes.size() - start) % alignment) bytes.push_back(0);
}

// A 20-byte descriptor. Its content only needs to come back unchanged.
const Bytes kId{0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TEST(ExecutableImage, BuildIdAmongNotes) {
    struct Case {
        const char* what;
        Bytes notes;
        std::size_t alignment;
        Bytes expected;
    };
    Bytes abiThenId;
    putNote(abiThenId, "GNU", NT_GNU_ABI_TAG, {0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, 4);
    putNote(abiThenId, "GNU", NT_GNU_BUILD_ID, kId, 4);
    Bytes onlyId;
    putNote(onlyId, "GNU", NT_GNU_BUILD_ID, kId, 4);
    Bytes otherVendor;
    // The type number is the build-id one, but under another vendor name it must not be taken.
    putNote(otherVendor, "Go", NT_GNU_BUILD_ID, kId, 4);
    Bytes eightAligned;
    // At alignment 8 the header plus "stapsdt" fill 20 bytes, padded to 24. The 3-byte descriptor
    // brings it to 27, padded to 32, where the build-id note begins.
    putNote(eightAligned, "stapsdt", 3, {1, 2, 3}, 8);
    putNote(eightAligned, "GNU", NT_GNU_BUILD_ID, kId, 8);
    Bytes cut = onlyId;
    // Dropping 5 bytes leaves the descriptor shorter than the size its header states.
    cut.resize(cut.size() - 5);
    Bytes hugeDescriptor;
    put32(hugeDescriptor, 4);
    // The header claims a descriptor of 0xfffffff0 bytes, but only the name follows it.
    put32(hugeDescriptor, 0xfffffff0);
    put32(hugeDescriptor, NT_GNU_BUILD_ID);
    hugeDescriptor.insert(hugeDescriptor.end(), {'G', 'N', 'U', 0});

    const Case cases[] = {
        {"the id after another note", abiThenId, 4, kId},
        {"the id alone", onlyId, 4, kId},
        {"a note of another vendor", otherVendor, 4, {}},
        {"notes aligned to eight bytes", eightAligned, 8, kId},
        {"a descriptor cut short", cut, 4, {}},
        {"a descriptor larger than the notes", hugeDescriptor, 4, {}},
        {"no notes", {}, 4, {}},
        {"a header cut short", {4, 0, 0}, 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExecutableImage::buildIdFromNotes(c.notes, c.alignment), c.expected) << c.what;
}

TEST(ExecutableImage, TheRunningProgram) {
    const auto image = ExecutableImage::current();
    ASSERT_TRUE(image);
    char self[4096];
    // readlink does not add a NUL, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    ASSERT_GT(length, 0);
    EXPECT_EQ(image->path, std::string(self, static_cast<std::size_t>(length)));
    // The header is mapped at the base address: it starts with the ELF magic.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(image->baseAddress), ELFMAG, SELFMAG), 0);
    // A 64-bit image is expected exactly when pointers are 8 bytes.
    EXPECT_EQ(image->is64Bit, sizeof(void*) == 8);
#if defined(__x86_64__)
    EXPECT_EQ(image->machine, EM_X86_64);
#elif defined(__aarch64__)
    EXPECT_EQ(image->machine, EM_AARCH64);
#endif
    // Where main lies is inside the image: above the base.
    EXPECT_LT(image->baseAddress, reinterpret_cast<std::uintptr_t>(&ExecutableImage::current));
    EXPECT_FALSE(image->buildId.empty());
    // The id read from the mapped image must equal the one read from the file on disk.
    EXPECT_EQ(image->buildId, tolvane::testsupport::buildIdOfFile(image->path));
}

}  // namespace
