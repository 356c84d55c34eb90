#pragma once
// Where the game finds its resources.

#include <filesystem>

// The resource root of an executable in exeDir: "assets" beside it, as a build leaves it; else
// share/games/quillmarsh under the executable's prefix, as the package installs it
// (/usr/games/quillmarsh reads /usr/share/games/quillmarsh), so an installed tree moved
// elsewhere (dpkg -x into a scratch root) still finds its own. When neither is there, the
// build's place, which the load errors then name.
std::filesystem::path resourceRoot(const std::filesystem::path& exeDir);
