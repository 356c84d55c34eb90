#include "platform/app/paths.h"

#include <SDL.h>

#include <cstdlib>

namespace engine {

namespace fs = std::filesystem;

fs::path dataDir(const std::optional<std::string>& override) {
    if (override && !override->empty()) {
        return fs::path(*override);
    }
    if (const char* env = std::getenv("QUILLMARSH_DATA_DIR"); env && *env) {
        return fs::path(env);
    }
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
