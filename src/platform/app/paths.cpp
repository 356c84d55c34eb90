#include "platform/app/paths.h"

#include <SDL.h>

#include <cstdlib>

#if defined(__unix__) && !defined(__APPLE__)
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

#if defined(__unix__) && !defined(__APPLE__)
// The XDG data folder. SDL takes $XDG_DATA_HOME or $HOME as they are, so an empty or relative
// one put the store at the file system's root or under the working directory; only absolute
// folders count here, and the account's home stands in for a missing HOME.
std::optional<fs::path> userDataHome() {
    auto absolute = [](const char* path) { return path && path[0] == '/'; };
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); absolute(xdg)) {
        return fs::path(xdg);
    }
    const char* home = std::getenv("HOME");
    std::string account;
    if (!absolute(home)) {
        std::vector<char> buf(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found &&
            absolute(found->pw_dir)) {
            account = found->pw_dir;
        }
        if (account.empty()) {
            return std::nullopt;
        }
        home = account.c_str();
    }
    return fs::path(home) / ".local" / "share";
}
#endif

}  // namespace

fs::path dataDir(const std::optional<std::string>& override) {
    if (override && !override->empty()) {
        return fs::path(*override);
    }
    if (const char* env = std::getenv("QUILLMARSH_DATA_DIR"); env && *env) {
        return fs::path(env);
    }
#if defined(__unix__) && !defined(__APPLE__)
    if (std::optional<fs::path> base = userDataHome()) {
        return *base / "Tarrowby" / "Quillmarsh";
    }
#endif
    if (char* pref = SDL_GetPrefPath("Tarrowby", "Quillmarsh")) {
        fs::path p(pref);
        SDL_free(pref);
        return p;
    }
    // SDL could not make its folder (no HOME): fall back to the working directory.
    return fs::current_path() / "quillmarsh-data";
}

fs::path executableDir() {
    if (char* base = SDL_GetBasePath()) {
        fs::path p(base);
        SDL_free(base);
        return p.parent_path();
    }
    return fs::current_path();
}

}  // namespace engine
