#pragma once

#include <filesystem>

// Where the application keeps its files. With TOLVANE_HOME set every folder
// lives under that one root (tests, sandboxes, a data folder carried between
// machines); otherwise the XDG base directories decide.
namespace tolvane::platform::Folders {

std::filesystem::path documents();
std::filesystem::path library();
std::filesystem::path caches();
std::filesystem::path temporary();

// Read-only files shipped with the program: the seed database, the seed chart
// file, images and Info.plist. TOLVANE_RESOURCES overrides the built-in place.
std::filesystem::path resources();

// Creates the folder when it is missing; answers whether it exists afterwards.
bool ensure(const std::filesystem::path& folder);

}  // namespace tolvane::platform::Folders
