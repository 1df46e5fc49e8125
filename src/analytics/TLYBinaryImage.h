#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ExecutableImage.h"
#include "platform/Value.h"

// The facts about the application's own executable image that a crash report
// carries so that its stack can be symbolised later: "image_name",
// "image_base_address", "slide_address" (32-bit) or "binary_slide_address"
// (64-bit), "binary_uuid" and "cpu_arch".
namespace tolvane::analytics::TLYBinaryImage {

using DebugLog = std::function<void(std::string_view)>;

// Mach-O processor type and subtype to the name the service knows:
// 7 "i386", 0x1000007 "x86_64", 12 with 6/9/11 "armv6"/"armv7"/"armv7s",
// other 12 "arm-unknown", 18 "powerpc", anything else "???".
std::string cpuArch(std::uint32_t cpuType, std::uint32_t cpuSubtype);

// Sixteen bytes in stored order as uppercase hexadecimal, grouped 4-2-2-2-6
// bytes with hyphens. Shorter input is padded with zero bytes, longer is cut.
std::string uuidString(std::span<const std::uint8_t> bytes);

// The facts read from a Mach-O header and the load commands that follow it
// (`header` holds both), for an image at `imagePath` whose header is loaded at
// `baseAddress`. The magic number decides word size and byte order: 0xfeedface
// and 0xfeedfacf as read little-endian mean a little-endian header, 0xcefaedfe
// and 0xcffaedfe a big-endian one. Any other magic, or bytes too short for the
// header, give none and a debug line. A load command that is smaller than its
// own fields or runs past the bytes ends the walk; what was found before it stays.
std::optional<platform::ValueMap> fromMachOHeader(std::span<const std::uint8_t> header, std::string_view imagePath,
                                                  std::uintptr_t baseAddress, const DebugLog& debug = {});

// The same facts for an ELF executable: its first loadable segment plays the
// part of "__TEXT", its GNU build id (first sixteen bytes) that of the UUID,
// and its machine maps onto the Mach-O processor types above.
platform::ValueMap fromExecutableImage(const platform::ExecutableImage& image);

}  // namespace tolvane::analytics::TLYBinaryImage
