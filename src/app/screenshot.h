#pragma once
// `quillmarsh screenshot`: a scene rendered off screen to a PNG, optionally with a solution
// drawn into it through the same gestures `play` uses and the run started.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/play.h"
#include "platform/core/result.h"
#include "platform/engine/engine.h"
#include "platform/render/renderer.h"

namespace play {

struct ScreenshotOptions {
    std::string scene;  // a level number ("3" is "Level3") or a scene name
    std::optional<Solution> solution;
    bool start = false;    // press the start button once the solution is drawn
    double seconds = 0.5;  // game time to run before the picture, in frames of 1/60 s
    // UI items clicked in order after the drawing and the start (see clickItems).
    std::vector<std::string> clicks;
    std::filesystem::path out;
    // Draw every frame, not only the picture: the performance overlay shows the draws before.
    bool drawEveryFrame = false;
};

// Loads the scene into engine, draws and starts as asked, runs the time and writes what
// renderer (added to engine) draws. Errors name the scene, the missing button or the file.
engine::Status screenshot(engine::Engine& engine, engine::Renderer& renderer,
                          const ScreenshotOptions& options);

}  // namespace play
