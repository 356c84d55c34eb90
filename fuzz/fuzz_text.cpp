// Texts from bytes, drawn: a text mesh and a canvas label (shrunk to fit a width, then broken
// into lines) on the off-screen renderer, through the text cache into SDL_ttf. The first bytes
// choose the sizes; the rest is the text, whatever its length or its bytes.

#include <algorithm>
#include <memory>
#include <string>

#include "fuzz_rig.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"

namespace {

const char* kScene = R"({"objects": [
  {"name": "Camera", "position": [0, 0, -10], "components": [
    {"type": "Camera", "orthographicSize": 1}, {"type": "ToolkitCamera", "pixelsPerMeter": 100}]},
  {"name": "Mesh", "components": [{"type": "TextMesh", "text": "Hi", "size": 10}]},
  {"name": "Label", "components": [{"type": "CanvasText", "text": "Play", "fontSize": 28}]}]})";

struct TextRig {
    fuzzing::Rig rig;
    std::unique_ptr<engine::Renderer> renderer;

    TextRig() {
        auto r =
            engine::Renderer::create(rig.engine(), {.headless = true, .width = 96, .height = 64});
        if (!r) {
            std::abort();  // the fuzz build must be able to draw
        }
        renderer = std::move(*r);
        rig.engine().addSystem(renderer.get());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextRig t;
    if (size < 3) {
        return 0;
    }
    engine::Engine& eng = t.rig.engine();
    if (!eng.loadSceneFromText(kScene, "text.json", "Text")) {
        std::abort();
    }
    const std::string text(fuzzing::text(data + 3, size - 3));
    engine::World& world = eng.world();
    if (auto* mesh = world.find("Mesh")->getComponent<engine::TextMesh>()) {
        mesh->size = 1 + float(data[0]);
        mesh->setText(text);
    }
    if (auto* label = world.find("Label")->getComponent<engine::CanvasText>()) {
        label->fontSize = 1 + float(data[1]);
        label->fitWidth = float(data[2]) * 4;
        label->setText(text);
    }
    t.rig.frames(2);
    return 0;
}
