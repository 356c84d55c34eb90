#pragma once
// Where the game keeps its files.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The user's data folder for the game: QUILLMARSH_DATA_DIR when set, else SDL's
// per-user preference folder; override wins over both when given.
std::filesystem::path dataDir(const std::optional<std::string>& override);
// The folder holding the running executable (ends without a separator).
std::filesystem::path executableDir();

}  // namespace engine
