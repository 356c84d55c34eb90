#pragma once
// Where the game keeps its files.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The user's data folder for the game: QUILLMARSH_DATA_DIR when set, else the per-user
// folder (on Linux $XDG_DATA_HOME, else $HOME/.local/share, each only when absolute, else the
// account's home from the user database; then Tarrowby/Quillmarsh); override wins over both when
// given and not empty.
std::filesystem::path dataDir(const std::optional<std::string>& override);
// The folder holding the running executable (ends without a separator).
std::filesystem::path executableDir();

}  // namespace engine
