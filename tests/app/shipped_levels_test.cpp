// Every shipped level: its solution completes it, an empty bridge does not.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/play.h"
#include "app/validate.h"
#include "editor/editor_feedback.h"
#include "editor/touch_actions.h"
#include "platform/camera/camera.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/input/scripted_input.h"
#include "platform/toolkit/ui_controls.h"
#include "platform/toolkit/ui_item.h"
#include "support/test_game.h"

TEST(ShippedLevels, EachSolutionCompletesItsLevelAndAnEmptyBridgeDoesNot) {
    const std::vector<int> levels = play::shippedLevels(testing_support::shippedAssets());
    ASSERT_EQ(levels.size(), 30u);
    EXPECT_EQ(levels.back(), 30);
    for (int n : levels) {
        const std::string name = "Level" + std::to_string(n);
        auto solution =
            play::loadSolution(testing_support::shippedAssets() / "Solutions" / (name + ".json"));
        ASSERT_TRUE(solution.ok()) << solution.error().message;
        for (bool withBridge : {true, false}) {
            testing_support::TestGame game;
            play::PlayOptions options;
            options.level = std::to_string(n);
            options.seconds = 30;
            options.vehicle = solution->vehicle;
            if (withBridge) {
                options.solution = *solution;
            }
            auto outcome = play::play(game.engine(), options);
            ASSERT_TRUE(outcome.ok()) << name << ": " << outcome.error().message;
            EXPECT_EQ(outcome->completed, withBridge)
                << name << (withBridge ? " with" : " without") << " its bridge";
            EXPECT_EQ(outcome->elements, withBridge ? int(solution->strokes.size()) : 0) << name;
            EXPECT_EQ(outcome->jointsBroken, 0) << name;
            // The "Try again" hint after the fall, and never after a completion.
            const auto* tryAgain = game.component<engine::CanvasText>(
                EditorFeedback::labelName(EditorFeedback::Hint::TryAgain));
            EXPECT_EQ(tryAgain && tryAgain->color.a > 0, !withBridge)
                << name << (withBridge ? " with" : " without") << " its bridge";
            if (withBridge) {
                EXPECT_EQ(game.store.getInt("Levels"), n) << name << ": progress saved";
            }
        }
    }
}

// Level4's platform: held still while building, released for the run, back at the press.
TEST(ShippedLevels, ThePlatformDropsForTheRunCarriesItsSurfaceAndComesBack) {
    testing_support::TestGame game;
    ASSERT_TRUE(game.loadScene("Level4"));
    game.frames(60);
    engine::GameObject* platform = game.find("Platform");
    ASSERT_NE(platform, nullptr);
    const engine::Vec3 held = platform->position();
    EXPECT_EQ(held.y, 3.0f) << "frozen while building";
    engine::GameObject* start = game.find("Start button");
    ASSERT_NE(start, nullptr);
    start->getComponent<engine::UIItem>()->click();
    game.seconds(2);
    const engine::Vec3 landed = platform->position();
    EXPECT_NEAR(landed.y, 0.0f, 0.02f) << "it rests on its ledge";
    EXPECT_NEAR(platform->findChild("Surface")->position().y, landed.y, 1e-5)
        << "the 2D surface follows";
    start->getComponent<engine::UIItem>()->click();
    game.frame();
    EXPECT_EQ(platform->position(), held) << "the second press puts it back";
    game.seconds(1);
    EXPECT_EQ(platform->position(), held) << "and holds it there";
}

// The menu button pauses a run: with the menu open nothing moves, sounds fall silent and the
// level does not complete however long the player waits; resuming lets it finish. The
// level-complete panel stands behind the menu, so the menu's buttons take the clicks.
TEST(ShippedLevels, TheMenuPausesTheRunUntilResumed) {
    auto solution =
        play::loadSolution(testing_support::shippedAssets() / "Solutions" / "Level1.json");
    ASSERT_TRUE(solution.ok()) << solution.error().message;
    testing_support::TestGame game;
    engine::ScriptedInput input;
    ASSERT_TRUE(play::startLevel(game.engine(), input, "Level1", 1).ok());
    ASSERT_TRUE(play::drawSolution(game.engine(), input, *solution).ok());
    ASSERT_TRUE(play::clickButton(game.engine(), input, "Start button").ok());
    ASSERT_TRUE(play::clickItem(game.engine(), input, "Menu button").ok());
    ASSERT_TRUE(game.engine().gamePaused());

    engine::GameObject* torso = game.find("Torso");
    ASSERT_NE(torso, nullptr);
    const engine::Vec3 held = torso->position();
    game.seconds(30);
    EXPECT_EQ(torso->position(), held) << "the vehicle stands still";
    EXPECT_FALSE(game.store.hasKey("Levels")) << "no completion under the menu";
    engine::GameObject* complete = game.find("Level complete");
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->localScale().x, 0.0f);
    int heard = 0;
    for (const engine::RecordingAudio::Source& s : game.audio.sources) {
        if (s.playing && !s.clip.starts_with("Sounds/music")) {
            ++heard;
            EXPECT_EQ(s.volume, 0.0f) << s.clip << " falls silent; the music plays on";
        }
    }
    EXPECT_GT(heard, 0) << "the engine's hum was playing";
    EXPECT_LT(game.find("In game menu")->position().z, complete->position().z)
        << "the menu stands in front of the level-complete panel";

    ASSERT_TRUE(play::clickItem(game.engine(), input, "Resume button").ok());
    EXPECT_FALSE(game.engine().gamePaused());
    game.seconds(20);
    EXPECT_EQ(game.store.getInt("Levels"), 1) << "resumed, the run completes";
    EXPECT_EQ(complete->localScale().x, 1.0f);
    game.engine().removeSystem(&input);
}

namespace {

// Whether a world point shows in the level camera's view.
bool inView(const engine::Camera& camera, engine::Vec3 p) {
    const engine::CameraExtents e = camera.visibleExtents();
    const engine::Vec3 c = camera.gameObject().position();
    return p.x >= c.x + e.xMin && p.x <= c.x + e.xMax && p.y >= c.y + e.yMin && p.y <= c.y + e.yMax;
}

}  // namespace

// Each level opens with its pivots in view and its spawn and flag in view or one pan away (a
// long level shows its bridge and leaves a road's end past the edge); a run's camera finds the
// vehicle from wherever the player panned to; stopping the run, even after a fall into the water,
// puts the view back where it was before start.
TEST(ShippedLevels, TheCameraFramesTheLevelFollowsTheRunAndComesBack) {
    for (int n : play::shippedLevels(testing_support::shippedAssets())) {
        SCOPED_TRACE("Level" + std::to_string(n));
        testing_support::TestGame game;
        engine::ScriptedInput input;
        ASSERT_TRUE(play::startLevel(game.engine(), input, std::to_string(n), 1).ok());
        const engine::Camera* camera = engine::mainCamera(game.world());
        ASSERT_NE(camera, nullptr);
        for (engine::GameObject* o : game.world().findAllWithTag("BigPivot")) {
            EXPECT_TRUE(inView(*camera, o->position())) << o->name();
        }
        const engine::CameraExtents e = camera->visibleExtents();
        const float viewX = camera->gameObject().position().x;
        for (const char* end : {"Spawn", "Finish"}) {
            const engine::Vec3 p = game.find(end)->position();
            EXPECT_TRUE(p.x >= viewX + 2 * e.xMin && p.x <= viewX + 2 * e.xMax &&
                        p.y >= camera->gameObject().position().y + e.yMin &&
                        p.y <= camera->gameObject().position().y + e.yMax)
                << end << " is more than one pan away";
        }

        // The player pans to the far right, then starts a run without a bridge.
        engine::GameObject& view = camera->gameObject();
        const engine::Vec3 panned{view.position().x + 8, view.position().y, view.position().z};
        view.setPosition(panned);
        ASSERT_TRUE(play::clickButton(game.engine(), input, "Start button").ok());
        game.seconds(1);
        engine::GameObject* torso = game.find("Torso");
        ASSERT_NE(torso, nullptr);
        EXPECT_TRUE(inView(*camera, torso->position())) << "the camera found the vehicle";
        game.seconds(10);  // it falls into the gap
        ASSERT_TRUE(play::clickButton(game.engine(), input, "Start button").ok());
        game.frame();
        EXPECT_EQ(view.position(), panned) << "back where the view was before start";
        game.engine().removeSystem(&input);
    }
}

// At 16:9 no big pivot of any level sits under an on-screen control: a press there would go to
// the control, and the pivot could not be drawn from.
TEST(ShippedLevels, NoBigPivotSitsUnderAControl) {
    for (int n : play::shippedLevels(testing_support::shippedAssets())) {
        SCOPED_TRACE("Level" + std::to_string(n));
        testing_support::TestGame game;
        engine::ScriptedInput input({1280, 720});
        ASSERT_TRUE(play::startLevel(game.engine(), input, std::to_string(n), 1).ok());
        game.frames(2);
        const engine::Camera* camera = engine::mainCamera(game.world());
        const auto* controls = game.find("GameMenu")->getComponent<engine::UIInput>();
        ASSERT_TRUE(camera && controls);
        for (engine::GameObject* pivot : game.world().findAllWithTag("BigPivot")) {
            // The pivot's middle and the rim a press near it still snaps to.
            for (engine::Vec2 d :
                 {engine::Vec2{0, 0}, {0.3f, 0}, {-0.3f, 0}, {0, 0.3f}, {0, -0.3f}}) {
                const engine::Vec3 p = pivot->position();
                const engine::Vec2 at = camera->worldToScreenPoint({p.x + d.x, p.y + d.y, 0});
                const engine::UIItem* hit = controls->itemAt(at);
                EXPECT_EQ(hit, nullptr) << pivot->name() << " at (" << p.x << ", " << p.y
                                        << ") is under " << hit->gameObject().name();
            }
        }
        game.engine().removeSystem(&input);
    }
}

namespace {

struct View {
    engine::Vec3 at;
    float zoom = 0;
};

View viewOf(const engine::Camera& camera) {
    return {camera.gameObject().position(),
            camera.gameObject().getComponent<engine::ToolkitCamera>()->zoomFactor};
}

// What the level camera shows lies inside the bound markers (to within float rounding).
::testing::AssertionResult viewInBounds(testing_support::TestGame& game,
                                        const engine::Camera& camera) {
    const engine::CameraExtents e = camera.visibleExtents();
    const engine::Vec3 c = camera.gameObject().position();
    const float left = game.find("Bounds")->findChild("Left")->position().x;
    const float right = game.find("Bounds")->findChild("Right")->position().x;
    const float bottom = game.find("Bounds")->findChild("Bottom")->position().y;
    const float top = game.find("Bounds")->findChild("Top")->position().y;
    constexpr float kSlack = 1e-3f;
    if (c.x + e.xMin < left - kSlack || c.x + e.xMax > right + kSlack ||
        c.y + e.yMin < bottom - kSlack || c.y + e.yMax > top + kSlack) {
        return ::testing::AssertionFailure()
               << "view x " << c.x + e.xMin << ".." << c.x + e.xMax << ", y " << c.y + e.yMin
               << ".." << c.y + e.yMax << " leaves the bounds x " << left << ".." << right << ", y "
               << bottom << ".." << top;
    }
    return ::testing::AssertionSuccess();
}

// The view shows some of the road from the spawn to the flag: 1.5 units of it along each axis,
// or all of it where it is shorter, so however far the player pans the level stays in sight.
::testing::AssertionResult roadInSight(testing_support::TestGame& game,
                                       const engine::Camera& camera) {
    const engine::CameraExtents e = camera.visibleExtents();
    const engine::Vec3 c = camera.gameObject().position();
    const engine::Vec3 a = game.find("Spawn")->position(), b = game.find("Finish")->position();
    auto shown = [](float v0, float v1, float r0, float r1) {
        const float need = std::min({1.5f, r1 - r0, v1 - v0}) - 1e-3f;
        return std::min(v1, r1) - std::max(v0, r0) >= need;
    };
    if (!shown(c.x + e.xMin, c.x + e.xMax, std::min(a.x, b.x), std::max(a.x, b.x)) ||
        !shown(c.y + e.yMin, c.y + e.yMax, std::min(a.y, b.y), std::max(a.y, b.y))) {
        return ::testing::AssertionFailure()
               << "view x " << c.x + e.xMin << ".." << c.x + e.xMax << ", y " << c.y + e.yMin
               << ".." << c.y + e.yMax << " loses the road from (" << a.x << ", " << a.y << ") to ("
               << b.x << ", " << b.y << ")";
    }
    return ::testing::AssertionSuccess();
}

// A screen point that is neither under a control nor near a big pivot: a drag from there pans.
engine::Vec2 emptySpot(testing_support::TestGame& game, const engine::Camera& camera,
                       engine::Vec2 screen) {
    const auto* controls = game.find("GameMenu")->getComponent<engine::UIInput>();
    for (float fy : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f}) {
        for (float fx : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f}) {
            const engine::Vec2 at{screen.x * fx, screen.y * fy};
            const engine::Vec3 w = camera.screenToWorldPoint(at);
            bool nearPivot = false;
            for (engine::GameObject* p : game.world().findAllWithTag("BigPivot")) {
                const engine::Vec3 d = p->position() - engine::Vec3{w.x, w.y, p->position().z};
                nearPivot = nearPivot || d.length() < 1;
            }
            if (!nearPivot && !controls->itemAt(at)) {
                return at;
            }
        }
    }
    return {screen.x / 2, screen.y / 2};
}

}  // namespace

// Every level on the held-out screen shapes: the opening view holds the vehicle at the spawn,
// every big pivot (and so the gaps) and the flag, also at 4:3, where the view is narrowest;
// pinched and panned as far as the player can, at the widest and the narrowest zoom, the view
// never leaves the bounds nor loses the road; and the frame button brings the opening view back.
TEST(ShippedLevels, TheViewFramesEachLevelStaysInItsBoundsAndTheFrameButtonRestoresIt) {
    for (engine::Vec2 screen : {engine::Vec2{800, 600}, {1280, 720}, {2560, 1080}}) {
        for (int n : play::shippedLevels(testing_support::shippedAssets())) {
            SCOPED_TRACE("Level" + std::to_string(n) + " at " + std::to_string(int(screen.x)) +
                         "x" + std::to_string(int(screen.y)));
            testing_support::TestGame game;
            engine::ScriptedInput input(screen);
            ASSERT_TRUE(play::startLevel(game.engine(), input, std::to_string(n), 1).ok());
            game.frames(2);
            const engine::Camera* camera = engine::mainCamera(game.world());
            ASSERT_NE(camera, nullptr);
            EXPECT_TRUE(viewInBounds(game, *camera));
            // The vehicle's body either side of the spawn, the pivots, the flag with its pole.
            const engine::GameObject* torso = game.find("Torso");
            ASSERT_NE(torso, nullptr);
            EXPECT_TRUE(inView(*camera, torso->position())) << "the vehicle";
            const engine::Vec3 spawn = game.find("Spawn")->position();
            const engine::Vec3 flag = game.find("Finish")->position();
            for (engine::Vec3 p : {spawn + engine::Vec3{-1, 0, 0}, spawn + engine::Vec3{1, 0, 0},
                                   flag + engine::Vec3{0.4f, 0.5f, 0}, flag}) {
                EXPECT_TRUE(inView(*camera, p)) << "(" << p.x << ", " << p.y << ")";
            }
            for (engine::GameObject* o : game.world().findAllWithTag("BigPivot")) {
                EXPECT_TRUE(inView(*camera, o->position())) << o->name();
            }
            const View opening = viewOf(*camera);

            // Out as far as the wheel goes, then in as far, each time dragged to all four sides.
            auto* tk = camera->gameObject().getComponent<engine::ToolkitCamera>();
            const auto* editor = camera->gameObject().getComponent<TouchActions>();
            for (float notches : {-40.0f, 40.0f}) {
                input.wheel({screen.x / 2, screen.y / 2}, notches);
                game.frames(2);
                if (notches > 0) {
                    EXPECT_FLOAT_EQ(tk->zoomFactor, editor->maxScale);
                } else if (screen.x / screen.y <= 16.0f / 9) {
                    EXPECT_FLOAT_EQ(tk->zoomFactor, editor->minScale) << "the bounds allow it";
                } else {
                    // Wider than 16:9 the bounds of a short level stop the zoom first.
                    EXPECT_GE(tk->zoomFactor, editor->minScale);
                }
                EXPECT_TRUE(viewInBounds(game, *camera)) << notches;
                for (engine::Vec2 d : {engine::Vec2{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const engine::Vec2 from = emptySpot(game, *camera, screen);
                    input.touchDrag(from,
                                    {from.x + d.x * screen.x * 3, from.y + d.y * screen.y * 3}, 6);
                    game.frames(9);
                    EXPECT_TRUE(viewInBounds(game, *camera)) << "dragged " << d.x << ", " << d.y;
                    EXPECT_TRUE(roadInSight(game, *camera)) << "dragged " << d.x << ", " << d.y;
                }
            }
            const View lost = viewOf(*camera);
            EXPECT_FALSE(lost.at == opening.at && lost.zoom == opening.zoom) << "the view moved";

            ASSERT_TRUE(play::clickButton(game.engine(), input, "Frame button").ok());
            const View back = viewOf(*camera);
            EXPECT_NEAR(back.at.x, opening.at.x, 1e-4f);
            EXPECT_NEAR(back.at.y, opening.at.y, 1e-4f);
            EXPECT_EQ(back.at.z, opening.at.z);
            EXPECT_FLOAT_EQ(back.zoom, opening.zoom);
            game.engine().removeSystem(&input);
        }
    }
}
