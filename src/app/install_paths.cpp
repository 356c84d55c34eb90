/*
 * Takes the first candidate that is a directory; the error_code overload makes a failed lookup
 * count as absent instead of throwing.
 */
#include "app/install_paths.h"

#include <system_error>

std::filesystem::path resourceRoot(const std::filesystem::path& exeDir) {
    namespace fs = std::filesystem;
    const fs::path beside = exeDir / "assets";
    const fs::path installed =
        (exeDir / ".." / "share" / "games" / "quillmarsh").lexically_normal();
    std::error_code ec;
    if (fs::is_directory(beside, ec)) {
        return beside;
    }
    if (fs::is_directory(installed, ec)) {
        return installed;
    }
    return beside;
}
