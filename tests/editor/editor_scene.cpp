/*
 * Builds a small level as JSON text and runs a game on it frame by frame, so editor tests can play
 * gestures and read back the result. Each rig constructor ends in the same start step, which
 * registers the scripted input, keeps the scene text and loads it; a reload uses that kept text
 * again. Tests turn world points into pixels, queue steps or extra fingers on the input, play
 * them, then inspect the pool, tags, labels or log.
 */
#include "editor/editor_scene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "constructions/element_kind.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/toolkit/sprites.h"

using engine::Vec2;

namespace editor_testing {

namespace {
// std::to_string writes six decimals, so 2 becomes "2.000000" and a difference below about a
// millionth is lost in the scene text.
std::string num(float v) {
    return std::to_string(v);
}
std::string point(float x, float y) {
    return "[" + num(x) + ", " + num(y) + "]";
}
}  // namespace

void Hands::land(int id, Vec2 at) {
    next_.push_back([this, id, at] {
        where(id) = at;
        fingerDown({7, id}, at);
    });
}

void Hands::move(int id, Vec2 to) {
    next_.push_back([this, id, to] {
        where(id) = to;
        fingerMove({7, id}, to);
    });
}

void Hands::lift(int id) {
    // The position is looked up when the callback runs, not when it is queued, so a lift queued
    // after a move in the same frame ends at the moved point.
    next_.push_back([this, id] { fingerUp({7, id}, where(id)); });
}

// The reference points into a vector that grows with each new id, so use it at once and don't keep
// it across a call for another finger.
Vec2& Hands::where(int id) {
    auto it = std::find_if(at_.begin(), at_.end(), [id](const auto& p) { return p.first == id; });
    if (it == at_.end()) {
        at_.emplace_back(id, Vec2{});
        return at_.back().second;
    }
    return it->second;
}

// The scripted steps go first, then all queued finger actions in the order they were queued, all
// within this one frame.
void Hands::gatherFrame() {
    ScriptedInput::gatherFrame();
    for (auto& f : next_) {
        f();
    }
    next_.clear();
}

std::string editorScene(const std::vector<Vec2>& bigPivots, Bounds b, Allowances a) {
    std::string s = R"({"objects": [
      {"name": "Scripts", "components": [{"type": "GlobalVars"}, {"type": "Pool"},
        {"type": "Level", "rails": )" +
                    std::to_string(a.rails) + R"(, "props": )" + std::to_string(a.props) +
                    R"(, "ropes": )" + std::to_string(a.ropes) + R"(}]},
      {"name": "2_Rail button", "components": [{"type": "TextMesh"}]},
      {"name": "1_Prop button", "components": [{"type": "TextMesh"}]},
      {"name": "3_Rope button", "components": [{"type": "TextMesh"}]},
      {"name": "Left", "position": )" +
                    point(b.left, 0) + R"(},
      {"name": "Right", "position": )" +
                    point(b.right, 0) + R"(},
      {"name": "Bottom", "position": )" +
                    point(0, b.bottom) + R"(},
      {"name": "Top", "position": )" +
                    point(0, b.top) + R"(},
      {"name": "GameMenu", "position": [100, 100, -10], "components": [{"type": "Camera"}]},
      {"name": "Menu button", "layer": "GUI", "position": [103, 102, 0],
       "components": [{"type": "BoxCollider3D"}]},
      {"name": "Level camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
        {"type": "Camera"}, {"type": "ToolkitCamera", "pixelsPerMeter": 100},
        {"type": "TouchActions", "level": "Scripts", "left": "Left", "top": "Top",
         "right": "Right", "bottom": "Bottom", "stepPerSecond": 60, "minScale": 0.5,
         "maxScale": 2}]})";
    // Labels start with alpha 0, so no hint counts as visible until the editor raises it.
    for (int h = 0; h < static_cast<int>(EditorFeedback::Hint::Count); ++h) {
        s += R"(, {"name": ")" + std::string(EditorFeedback::labelName(EditorFeedback::Hint(h))) +
             R"(", "components": [{"type": "CanvasText", "color": [1, 1, 1, 0]}],
             "children": [{"name": "Backing", "components": [{"type": "Sprite"}]}]})";
    }
    int i = 0;
    for (Vec2 p : bigPivots) {
        s += R"(, {"template": "Prefabs/BigPivot", "name": "Big pivot )" + std::to_string(i++) +
             R"(", "position": )" + point(p.x, p.y) + "}";
    }
    return s + "]}";
}

EditorRig::EditorRig(const std::vector<Vec2>& bigPivots, Bounds bounds, Allowances allowances) {
    start(bigPivots, bounds, allowances);
}

EditorRig::EditorRig(const std::filesystem::path& assetRoot, const std::vector<Vec2>& bigPivots)
    : game(assetRoot) {
    start(bigPivots, {}, {});
}

EditorRig::EditorRig(const std::vector<Vec2>& bigPivots, Allowances allowances,
                     const StoredDesign& design) {
    // The design has to be in the store before start, which loads the level and runs its first
    // frame.
    game.store.setString("Design1", design.text);
    start(bigPivots, {}, allowances);
}

void EditorRig::start(const std::vector<Vec2>& bigPivots, Bounds bounds, Allowances allowances) {
    game.engine().addSystem(&input);
    scene_ = editorScene(bigPivots, bounds, allowances);
    reload();
}

void EditorRig::reload() {
    game.load(scene_, "Level1");
    game.frame();
    // Taken after the first frame, so debugLines leaves out whatever loading and that frame
    // logged.
    logStart_ = game.log.lines().size();
}

float EditorRig::zoomFactor() {
    return camera().getComponent<engine::ToolkitCamera>()->zoomFactor;
}

std::string EditorRig::shown(const std::string& kind) {
    const std::string& name = elementKindInfo(parseElementKind(kind).value()).button;
    return game.component<engine::TextMesh>(name)->text;
}

// With the camera at the origin and zoom factor 1, (2, 1) gives (840, 460). The camera is read at
// the call, so compute pixels again after a pan or zoom.
Vec2 EditorRig::px(Vec2 w) {
    const engine::Vec3 c = camera().position();
    const float scale = 100 * zoomFactor();
    return {640 + (w.x - c.x) * scale, 360 + (w.y - c.y) * scale};
}

void EditorRig::play() {
    // The cap of 1000 frames turns a timeline that never finishes into a failed expectation
    // instead of a hang.
    for (int guard = 0; !input.done() && guard < 1000; ++guard) {
        game.frame();
    }
    EXPECT_TRUE(input.done());
}

std::vector<Construction*> EditorRig::placed() {
    std::vector<Construction*> out;
    for (const engine::ObjectRef& entry : pool().constructions) {
        if (engine::GameObject* o = entry.get()) {
            out.push_back(o->getComponent<Construction>());
        }
    }
    return out;
}

int EditorRig::countTagged(const std::string& tag) {
    int n = 0;
    for (engine::GameObject* o : game.world().findAllWithTag(tag)) {
        n += o->destroying() ? 0 : 1;
    }
    return n;
}

std::vector<std::string> EditorRig::debugLines() {
    std::vector<std::string> out;
    const auto lines = game.log.lines();
    for (size_t i = logStart_; i < lines.size(); ++i) {
        if (lines[i].level == engine::LogLevel::Debug) {
            out.push_back(lines[i].text);
        }
    }
    return out;
}

}  // namespace editor_testing
