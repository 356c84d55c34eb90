// quillmarsh: the game and its command line.

#include <unistd.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "app/game_app.h"
#include "app/play.h"
#include "platform/app/paths.h"

namespace {

struct PlayArgs {
    std::string level;
    std::optional<int> vehicle;
    std::string solution;
    double seconds = 30;
    bool headless = false;
};

// `quillmarsh play`: one JSON line on stdout; 0 when the level was completed, 1 when not,
// 2 on bad input.
int runPlay(const PlayArgs& args, const std::string& dataDir) {
    play::PlayOptions options;
    options.level = args.level;
    options.vehicle = args.vehicle;
    options.seconds = args.seconds;
    if (!args.solution.empty()) {
        auto solution = play::loadSolution(args.solution);
        if (!solution) {
            std::fprintf(stderr, "quillmarsh: %s\n", solution.error().message.c_str());
            return 2;
        }
        options.solution = std::move(*solution);
    }

    // The game's debug lines go to stdout; during the run they go to stderr instead, so the
    // outcome is the only line a caller reads.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    engine::Result<play::PlayOutcome> outcome = engine::Error{};
    {
        GameOptions game;
        if (!dataDir.empty()) {
            game.dataDir = dataDir;
        }
        game.assetDir = engine::executableDir() / "assets";
        GameApp app(game);
        outcome = play::play(app.engine(), options);
        std::fflush(stdout);
    }
    if (savedStdout >= 0) {
        dup2(savedStdout, STDOUT_FILENO);
        close(savedStdout);
    }

    if (!outcome) {
        std::fprintf(stderr, "quillmarsh: %s\n", outcome.error().message.c_str());
        return 2;
    }
    const play::PlayOutcome& o = *outcome;
    const nlohmann::ordered_json line = {
        {"level", o.level},     {"vehicle", o.vehicle},   {"completed", o.completed},
        {"seconds", o.seconds}, {"elements", o.elements}, {"joints_broken", o.jointsBroken}};
    std::printf("%s\n", line.dump().c_str());
    return o.completed ? 0 : 1;
}

}  // namespace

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

    PlayArgs playArgs;
    CLI::App* playCmd =
        cli.add_subcommand("play", "Play a level from a solution file and report the outcome");
    playCmd->add_option("LEVEL", playArgs.level, "Level number or scene name")->required();
    playCmd->add_option("--vehicle", playArgs.vehicle, "Vehicle number (default: the solution's)")
        ->check(CLI::Range(0, 1000000));
    playCmd->add_option("--solution", playArgs.solution, "Solution file of strokes to draw");
    playCmd->add_option("--seconds", playArgs.seconds, "Game time the run may take")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    playCmd->add_flag("--headless", playArgs.headless, "Run without a window (the only mode)");
    playCmd->add_option("--data-dir", dataDir, "Folder for the settings store");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);
        // Bad arguments to play are bad input like any other.
        return playCmd->parsed() && code != 0 ? 2 : code;
    }
    if (playCmd->parsed()) {
        return runPlay(playArgs, dataDir);
    }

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
