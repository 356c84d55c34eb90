// quillmarsh: the game and its command line.

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/game_app.h"
#include "platform/app/paths.h"

int main(int argc, char** argv) {
    CLI::App cli{
        "Quillmarsh: draw a bridge of rails, props and ropes, then watch a vehicle cross it."};
    std::string dataDir;
    std::string scene = "Main menu";
    double seconds = 2.0;
    cli.add_option("--data-dir", dataDir,
                   "Folder for the settings store (default: $QUILLMARSH_DATA_DIR, else the user's "
                   "data folder)");
    cli.add_option("--scene", scene, "Scene to open")->capture_default_str();
    cli.add_option("--seconds", seconds, "Game time to run while there is no window yet")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    CLI11_PARSE(cli, argc, argv);

    GameOptions options;
    if (!dataDir.empty()) {
        options.dataDir = dataDir;
    }
    options.assetDir = engine::executableDir() / "assets";
    GameApp app(options);
    engine::Engine& eng = app.engine();

    if (engine::Status s = eng.loadSceneNow(scene); !s) {
        std::fprintf(stderr, "quillmarsh: %s\n", s.error().message.c_str());
        return 2;
    }
    // No window yet: run the scene headless at the fixed frame rate.
    const long frames = std::lround(seconds / engine::Engine::kFixedStep);
    for (long i = 0; i < frames && !eng.quitRequested(); ++i) {
        eng.frame(engine::Engine::kFixedStep);
    }
    std::printf(
        "Quillmarsh has no window yet: ran scene \"%s\" headless for %.2f s of game time (%ld "
        "frames).\n",
        eng.sceneName().c_str(), eng.time(), frames);
    std::printf("Settings are stored in %s\n", app.storePath().empty()
                                                   ? "memory only (the store could not be opened)"
                                                   : app.storePath().c_str());
    return 0;
}
