// What the editor shows while building: the colour of the element being dragged and the grid
// dots around the pointer.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editor/drag_tint.h"
#include "editor/editor_scene.h"
#include "editor/grid_hints.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/input/scripted_input.h"
#include "platform/toolkit/lines.h"
#include "platform/toolkit/sprites.h"

using editor_testing::EditorRig;
using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kHemp{0.55f, 0.38f, 0.2f, 1};

// The colours the element shows: the rope's line or the middle sprite, then the pivot sprites.
std::vector<Color> colours(const GameObject& element) {
    std::vector<Color> out;
    if (const auto* line = element.getComponent<engine::LineRenderer>()) {
        out.push_back(line->color);
    } else {
        out.push_back(element.findChild("Middle")->getComponent<engine::TiledSprite>()->color);
    }
    for (const char* pivot : {"BeginPivot", "EndPivot"}) {
        out.push_back(element.findChild(pivot)->getComponent<engine::Sprite>()->color);
    }
    return out;
}

void expectAll(const std::vector<Color>& cs, Color want, const std::string& what) {
    for (size_t i = 0; i < cs.size(); ++i) {
        EXPECT_EQ(cs[i], want) << what << ", part " << i;
    }
}

// The element's own colours: a rope's line is hemp, every sprite white.
void expectNormal(const std::vector<Color>& cs, bool rope, const std::string& what) {
    for (size_t i = 0; i < cs.size(); ++i) {
        EXPECT_EQ(cs[i], rope && i == 0 ? kHemp : kWhite) << what << ", part " << i;
    }
}

}  // namespace

TEST(DragFeedbackTest, TheDraggedElementIsRedExactlyWhileLettingGoWouldDiscardIt) {
    for (const char* name : {"Rail", "Prop", "Rope"}) {
        const std::string kind = name;
        EditorRig rig({{0, 0}}, {}, {3, 3, 3});
        rig.vars().buildType = kind;
        rig.input.press(rig.px({0, 0})).moveTo(rig.px({2, 0}), 2).release();
        rig.play();
        ASSERT_EQ(rig.placed().size(), 1u) << kind;

        // Same two points as the placed one: refused.
        rig.input.press(rig.px({0, 0})).moveTo(rig.px({2, 0}), 2);
        rig.play();
        ASSERT_TRUE(rig.editor().construction) << kind;
        const engine::ObjectRef drawnRef = rig.editor().construction;
        GameObject& drawn = *drawnRef.get();
        EXPECT_EQ(rig.editor().releaseOutcome(), TouchActions::Outcome::Duplicate);
        expectAll(colours(drawn), DragTint::kRefused, kind + " duplicate");

        rig.input.moveTo(rig.px({2, 1}));
        rig.play();
        EXPECT_EQ(rig.editor().releaseOutcome(), TouchActions::Outcome::Keep);
        expectNormal(colours(drawn), kind == "Rope", kind + " new points");

        rig.input.moveTo(rig.px({0.2f, 0.1f}));
        rig.play();
        EXPECT_EQ(rig.editor().releaseOutcome(), TouchActions::Outcome::ZeroLength);
        expectAll(colours(drawn), DragTint::kRefused, kind + " back on its pivot");

        // Let go while red: discarded, as shown.
        rig.input.release();
        rig.play();
        EXPECT_EQ(rig.placed().size(), 1u) << kind;
        EXPECT_FALSE(drawnRef) << kind;
    }
}

TEST(DragFeedbackTest, ACommittedElementKeepsItsOwnColours) {
    for (const char* kind : {"Rail", "Rope"}) {
        EditorRig rig({{0, 0}}, {}, {3, 3, 3});
        rig.vars().buildType = kind;
        // Red on the way out of the pivot, then released on a new point.
        rig.input.press(rig.px({0, 0})).moveTo(rig.px({0.1f, 0}), 2).moveTo(rig.px({2, 1}), 2);
        rig.input.release();
        rig.play();
        ASSERT_EQ(rig.placed().size(), 1u) << kind;
        const GameObject& o = rig.placed()[0]->gameObject();
        if (std::string(kind) == "Rope") {
            expectNormal(colours(o), true, kind);
        } else {
            // The baked batch carries what the sprites showed when they were baked.
            const auto& entries = o.getComponent<engine::StaticSpriteBatcher>()->batchedSprites;
            ASSERT_EQ(entries.size(), 3u);
            for (const engine::BatchedSprite& e : entries) {
                EXPECT_EQ(e.color, kWhite);
            }
        }
    }
}

namespace {

// A level with the game state and grid hints on "Scripts" and a main camera at the origin
// (pixel scale 100, 1280×720): the world point (x, y) is under the pixel (640 + 100x, 360 + 100y).
class GridHintsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game.engine().addSystem(&input);
        ASSERT_TRUE(game.load(R"({"objects": [
          {"name": "Scripts", "components": [{"type": "GlobalVars"}, {"type": "GridHints"}]},
          {"name": "Level camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
            {"type": "Camera"}, {"type": "ToolkitCamera", "pixelsPerMeter": 100}]}]})",
                              "Level1"));
        game.frame();
    }
    void pointAt(Vec2 w) {
        input.moveTo({640 + w.x * 100, 360 + w.y * 100});
        while (!input.done()) {
            game.frame();
        }
    }
    std::vector<GameObject*> shownDots() {
        std::vector<GameObject*> out;
        for (GameObject* d : game.find("Scripts")->children()) {
            if (d->activeSelf()) {
                out.push_back(d);
            }
        }
        return out;
    }
    size_t dotCount() { return game.find("Scripts")->childCount(); }

    engine::ScriptedInput input;  // outlives the engine that holds it
    testing_support::TestGame game;
};

}  // namespace

TEST_F(GridHintsTest, DotsMarkTheGridPointsNearThePointerAndFadeWithDistance) {
    const Vec2 pointer{0.3f, 0.2f};
    pointAt(pointer);
    const auto* hints = game.component<GridHints>("Scripts");
    ASSERT_NE(hints, nullptr);

    int expected = 0;
    for (int x = -3; x <= 3; ++x) {
        for (int y = -3; y <= 3; ++y) {
            expected += (Vec2{float(x), float(y)} - pointer).length() < 2 ? 1 : 0;
        }
    }
    const std::vector<GameObject*> dots = shownDots();
    ASSERT_EQ(int(dots.size()), expected);
    for (GameObject* d : dots) {
        const Vec3 p = d->position();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
        const float dist = (p.xy() - pointer).length();
        const auto* s = d->getComponent<engine::Sprite>();
        EXPECT_EQ(s->sprite, "grid_dot");
        EXPECT_NEAR(s->color.a, hints->color.a * (1 - dist / 2), 1e-5f) << p.x << ", " << p.y;
    }

    // Following the pointer reuses the same dots.
    const size_t pool = dotCount();
    pointAt({5.6f, -3.4f});
    ASSERT_FALSE(shownDots().empty());
    for (GameObject* d : shownDots()) {
        EXPECT_LT((d->position().xy() - Vec2{5.6f, -3.4f}).length(), 2.0f);
    }
    EXPECT_EQ(dotCount(), pool);
}

TEST_F(GridHintsTest, NoDotsDuringARunOrWithoutACamera) {
    pointAt({0, 0});
    ASSERT_FALSE(shownDots().empty());
    game.component<GlobalVars>("Scripts")->levelStart = true;
    game.frame();
    EXPECT_TRUE(shownDots().empty()) << "run mode";

    game.component<GlobalVars>("Scripts")->levelStart = false;
    game.frame();
    ASSERT_FALSE(shownDots().empty()) << "back in build mode";
    game.find("Level camera")->setActive(false);
    game.frame();
    EXPECT_TRUE(shownDots().empty()) << "no main camera";
}
