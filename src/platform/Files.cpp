#include "platform/Files.h"

#include <limits>

#include "platform/ByteSource.h"

namespace tolvane::platform {

std::optional<std::string> readBytes(const std::filesystem::path& file) {
    // Read as the system gives it, never through a stream that may throw: a
    // folder, a device or a failing disk is only a file that cannot be read.
    WholeInput input = readWhole(file, std::numeric_limits<std::uint64_t>::max() - 1);
    if (input.outcome != WholeInput::Outcome::Read) return std::nullopt;
    return std::move(input.bytes);
}

}  // namespace tolvane::platform
