/*
 * Turns a loaded binary image's header into a map of facts: image name, base address, the __TEXT
 * segment's address, a UUID string and a CPU architecture name. fromMachOHeader walks a raw Mach-O
 * header and its load commands through the Bytes reader, checking that each read lies inside the
 * buffer before making it. fromExecutableImage builds the same keys from a
 * platform::ExecutableImage's fields. It maps ELF machine numbers onto the Mach-O CPU types, so
 * both paths share cpuArch. Both put a 32-bit image's address under slide_address and a 64-bit
 * one's under binary_slide_address.
 */
#include "analytics/TLYBinaryImage.h"

#include <array>
#include <cstdio>
#include <elf.h>
#include <filesystem>

namespace tolvane::analytics::TLYBinaryImage {

namespace {

using platform::ValueMap;

constexpr std::uint32_t kMagic32 = 0xfeedface;
constexpr std::uint32_t kCigam32 = 0xcefaedfe;
constexpr std::uint32_t kMagic64 = 0xfeedfacf;
constexpr std::uint32_t kCigam64 = 0xcffaedfe;
constexpr std::size_t kHeaderSize32 = 28;
constexpr std::size_t kHeaderSize64 = 32;
constexpr std::uint32_t kSegment32 = 1;
constexpr std::uint32_t kSegment64 = 25;
constexpr std::uint32_t kUuid = 27;
constexpr std::uint32_t kUuidCommandSize = 24;
constexpr std::uint32_t kCpuTypeX86 = 7;
constexpr std::uint32_t kCpuTypeX86_64 = 0x1000007;
constexpr std::uint32_t kCpuTypeArm = 12;
constexpr std::uint32_t kCpuTypePowerPC = 18;

// Fixed-width reads in the header's byte order; callers check the bounds.
class Bytes {
public:
    Bytes(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    std::size_t size() const { return bytes_.size(); }

    // Assembles width bytes in the chosen order. Bytes 01 02 03 04 give 0x01020304 big-endian and
    // 0x04030201 little-endian. at + width must lie within the span.
    std::uint64_t read(std::size_t at, std::size_t width) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint64_t byte = bytes_[at + i];
            value |= bigEndian_ ? byte << (8 * (width - 1 - i)) : byte << (8 * i);
        }
        return value;
    }
    std::uint32_t read32(std::size_t at) const { return static_cast<std::uint32_t>(read(at, 4)); }

    // Segment names sit in fixed 16-byte fields that need not end in a NUL, so the scan stops at
    // the first NUL or after 16 bytes.
    std::string_view name16(std::size_t at) const {
        const auto* start = reinterpret_cast<const char*>(bytes_.data() + at);
        std::size_t length = 0;
        while (length < 16 && start[length] != '\0') ++length;
        return {start, length};
    }

    std::span<const std::uint8_t> slice(std::size_t at, std::size_t count) const { return bytes_.subspan(at, count); }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

// Output longer than the 64-byte buffer is cut short by snprintf rather than overrunning it.
std::string hex(const char* format, auto value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string lastPathComponent(std::string_view path) { return std::filesystem::path(path).filename().string(); }

void debugLine(const DebugLog& debug, const std::string& line) {
    if (debug) debug(line);
}

}  // namespace

std::string cpuArch(std::uint32_t cpuType, std::uint32_t cpuSubtype) {
    switch (cpuType) {
    case kCpuTypeX86: return "i386";
    case kCpuTypeX86_64: return "x86_64";
    case kCpuTypePowerPC: return "powerpc";
    case kCpuTypeArm:
        switch (cpuSubtype) {
        case 6: return "armv6";
        case 9: return "armv7";
        case 11: return "armv7s";
        default: return "arm-unknown";
        }
    default: return "???";
    }
}

// Copies at most 16 bytes, so a shorter input is zero-padded and a longer one is cut. It writes
// uppercase hex grouped as 4-2-2-2-6 bytes, which gives 8-4-4-4-12 digits.
std::string uuidString(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 16> uuid{};
    for (std::size_t i = 0; i < uuid.size() && i < bytes.size(); ++i) uuid[i] = bytes[i];
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[uuid[i] >> 4];
        text += digits[uuid[i] & 0xf];
    }
    return text;
}

std::optional<ValueMap> fromMachOHeader(std::span<const std::uint8_t> header, std::string_view imagePath,
                                        std::uintptr_t baseAddress, const DebugLog& debug) {
    if (header.size() < 4) {
        debugLine(debug, "Mach-O header is cut short");
        return std::nullopt;
    }
    // The magic is always read little-endian. A header in the other byte order reads as the
    // swapped value, and that is how bigEndian is chosen.
    const std::uint32_t magic = Bytes(header, false).read32(0);
    bool bigEndian = false;
    std::size_t headerSize = 0;
    switch (magic) {
    case kMagic32: headerSize = kHeaderSize32; break;
    case kCigam32:
        headerSize = kHeaderSize32;
        bigEndian = true;
        break;
    case kMagic64: headerSize = kHeaderSize64; break;
    case kCigam64:
        headerSize = kHeaderSize64;
        bigEndian = true;
        break;
    default: debugLine(debug, hex("Invalid Mach-O header magic value: %x", magic)); return std::nullopt;
    }
    // The full header must be present before the CPU type, subtype and command count are read at
    // offsets 4, 8 and 16.
    if (header.size() < headerSize) {
        debugLine(debug, "Mach-O header is cut short");
        return std::nullopt;
    }

    const Bytes bytes(header, bigEndian);
    ValueMap facts{{"image_name", lastPathComponent(imagePath)},
                   {"image_base_address", hex("0x%08lx", static_cast<unsigned long>(baseAddress))}};
    const std::uint32_t cpuType = bytes.read32(4);
    const std::uint32_t cpuSubtype = bytes.read32(8);
    const std::uint32_t commandCount = bytes.read32(16);

    std::size_t at = headerSize;
    // The walk stops early, keeping the facts found so far, in three cases: fewer than 8 bytes
    // remain for a command's head, a size is under 8 (so at would not advance), or a size runs
    // past the buffer.
    for (std::uint32_t i = 0; i < commandCount; ++i) {
        if (bytes.size() - at < 8) break;
        const std::uint32_t command = bytes.read32(at);
        const std::uint32_t commandSize = bytes.read32(at + 4);
        if (commandSize < 8 || commandSize > bytes.size() - at) break;
        // cmd, cmdsize, segname[16], then vmaddr of 4 or 8 bytes.
        if (command == kSegment32 && commandSize >= 28) {
            if (bytes.name16(at + 8) == "__TEXT")
                facts.set("slide_address", hex("0x%08x", static_cast<unsigned>(bytes.read32(at + 24))));
        } else if (command == kSegment64 && commandSize >= 32) {
            if (bytes.name16(at + 8) == "__TEXT")
                facts.set("binary_slide_address",
                          hex("0x%08llx", static_cast<unsigned long long>(bytes.read(at + 24, 8))));
        } else if (command == kUuid && commandSize == kUuidCommandSize) {
            facts.set("binary_uuid", uuidString(bytes.slice(at + 8, 16)));
        } else if (command == kSegment32 || command == kSegment64) {
            break;
        }
        at += commandSize;
    }
    // Set after the walk, so a header with no usable commands still gets cpu_arch.
    facts.set("cpu_arch", cpuArch(cpuType, cpuSubtype));
    return facts;
}

ValueMap fromExecutableImage(const platform::ExecutableImage& image) {
    ValueMap facts{{"image_name", lastPathComponent(image.path)},
                   {"image_base_address", hex("0x%08lx", static_cast<unsigned long>(image.baseAddress))}};
    if (image.is64Bit)
        facts.set("binary_slide_address", hex("0x%08llx", static_cast<unsigned long long>(image.linkAddress)));
    else
        facts.set("slide_address", hex("0x%08x", static_cast<unsigned>(image.linkAddress)));
    // An empty build id leaves binary_uuid out of the map.
    if (!image.buildId.empty()) facts.set("binary_uuid", uuidString(image.buildId));

    std::uint32_t cpuType = 0;
    switch (image.machine) {
    case EM_386: cpuType = kCpuTypeX86; break;
    case EM_X86_64: cpuType = kCpuTypeX86_64; break;
    case EM_ARM: cpuType = kCpuTypeArm; break;
    case EM_PPC: cpuType = kCpuTypePowerPC; break;
    default: break;
    }
    facts.set("cpu_arch", cpuArch(cpuType, 0));
    return facts;
}

}  // namespace tolvane::analytics::TLYBinaryImage
