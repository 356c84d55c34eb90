// The level's on-screen controls and panels on every screen shape: each control keeps its
// corner, lies whole on the screen, stays finger-sized and overlaps no other; the panels fit.
// Rectangles come from the controls' colliders and the UI camera, without drawing, except for
// one real picture of the widest screen.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <string>
#include <vector>

#include "app/play.h"
#include "menus/screen_helpers.h"
#include "platform/camera/camera.h"
#include "platform/input/scripted_input.h"
#include "platform/physics3d/physics3d.h"
#include "platform/render/renderer.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_item.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

struct Rect {
    float x0, y0, x1, y1;  // screen pixels, origin bottom-left
    bool inside(Vec2 screen) const {
        return x0 >= 0 && y0 >= 0 && x1 <= screen.x && y1 <= screen.y;
    }
    bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "[" << r.x0 << ", " << r.y0 << " – " << r.x1 << ", " << r.y1 << "]";
}

// The screen rectangle of a world-space box centred at c with half sizes h, seen by camera.
Rect onScreen(const engine::Camera& camera, Vec3 c, Vec2 h) {
    const Vec2 a = camera.worldToScreenPoint({c.x - h.x, c.y - h.y, c.z});
    const Vec2 b = camera.worldToScreenPoint({c.x + h.x, c.y + h.y, c.z});
    return {a.x, a.y, b.x, b.y};
}

// Scripted input whose window the test resizes, as a window manager or F11 does.
struct ResizableInput : engine::ScriptedInput {
    using engine::InputSystem::setScreenSize;
};

struct Control {
    std::string name;
    Rect rect;
};

// Every active control under the level's "Controls", by its clickable collider.
std::vector<Control> controls(GameObject& menu, const engine::Camera& camera) {
    std::vector<Control> out;
    GameObject* root = menu.findChild("Controls");
    for (engine::UIItem* item : root->getComponentsInChildren<engine::UIItem>()) {
        GameObject& o = item->gameObject();
        const auto* box = o.getComponent<engine::BoxCollider3D>();
        if (!o.activeInHierarchy() || !box) {
            continue;
        }
        const Vec3 s = o.lossyScale();
        out.push_back({o.name(), onScreen(camera, o.position(),
                                          {box->size.x * s.x / 2, box->size.y * s.y / 2})});
    }
    GameObject* plate = root->findChild("Upper center/Level number text/Plate");
    const Vec2 d = plate->getComponent<engine::SlicedSprite>()->dimensions;
    out.push_back({"Plate", onScreen(camera, plate->position(), {d.x / 200, d.y / 200})});
    // A hint's plate where it shows (the hints share one place): clear of the level's number
    // and of every control.
    GameObject* hint = root->findChild("Upper center/Try again hint/Backing");
    const Vec2 h = hint->getComponent<engine::SlicedSprite>()->dimensions;
    out.push_back({"Hint", onScreen(camera, hint->position(), {h.x / 200, h.y / 200})});
    return out;
}

// A panel's sliced background as it stands when its panel is open at `open` (camera-relative).
Rect panelOnScreen(GameObject& panel, const engine::Camera& camera, Vec2 open) {
    GameObject* bg = panel.findChild("Panel");
    const auto* sliced = bg->getComponent<engine::SlicedSprite>();
    const Vec3 cam = camera.gameObject().position();
    const Vec3 local = bg->localPosition();
    const float p = 100;  // the controls' sprites are drawn at 100 pixels a unit
    return onScreen(camera, {cam.x + open.x + local.x, cam.y + open.y + local.y, 0},
                    {sliced->dimensions.x / p / 2, sliced->dimensions.y / p / 2});
}

}  // namespace

// One level, resized from shape to shape the way a window is (F11 included): after each
// resize every control is whole on the screen, in its corner, and none overlaps another.
TEST(ScreenLayout, EveryControlKeepsItsCornerOnEveryScreenShape) {
    testing_support::TestGame game;
    ResizableInput input;
    ASSERT_TRUE(play::startLevel(game.engine(), input, "Level1", 1).ok());
    GameObject* menu = game.find("GameMenu");
    ASSERT_NE(menu, nullptr);
    const engine::Camera* camera = menu->getComponent<engine::Camera>();

    const Vec2 sizes[] = {{800, 600},   {1024, 768},  {1280, 720},  {1600, 1200},
                          {1920, 1080}, {2400, 1080}, {2560, 1080}, {3840, 1600},
                          {3840, 2160}, {1280, 720},  {1080, 1920}, {800, 600}};
    for (const Vec2 screen : sizes) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        input.setScreenSize(screen);
        game.frames(2);  // published at the next frame's start, then placed in late update
        const std::vector<Control> all = controls(*menu, *camera);
        ASSERT_EQ(all.size(), 15u) << "four tools, clear, undo, redo, frame, start, stress, menu, "
                                      "skip, the level's number, a hint and the first tip's Got it";
        // A finger covers about 7 mm; 40 pixels is that on a phone and more on a desktop.
        const float finger = std::min(40.0f, screen.y / 12);
        for (size_t i = 0; i < all.size(); ++i) {
            const Rect& r = all[i].rect;
            EXPECT_TRUE(r.inside(screen)) << all[i].name << " " << r;
            if (all[i].name != "Plate" && all[i].name != "Hint") {  // labels, not places to tap
                EXPECT_GE(r.x1 - r.x0, finger) << all[i].name;
                EXPECT_GE(r.y1 - r.y0, finger) << all[i].name;
            }
            for (size_t j = i + 1; j < all.size(); ++j) {
                EXPECT_FALSE(r.overlaps(all[j].rect)) << all[i].name << " and " << all[j].name;
            }
            // Near its corner: within a fifth of the screen's height of both its edges. The
            // tip's button stands with its line, over the gap, in no corner.
            const float near = screen.y / 5;
            const Vec2 centre{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
            const std::string& name = all[i].name;
            if (name == "Got it button") {
                continue;
            }
            if (name == "Start button" || name == "Menu button") {
                EXPECT_LT(screen.x - centre.x, near) << name << " on the right";
            } else if (name == "Skip button" || name == "Stress button") {
                EXPECT_GT(centre.x, screen.x / 2) << name << " on the right";
            } else if (name == "Plate" || name == "Hint") {
                EXPECT_NEAR(centre.x, screen.x / 2, 1) << name << " in the middle";
            } else {
                EXPECT_LT(centre.x, screen.x / 2) << name << " on the left";
            }
            if (name == "Start button" || name == "Clear button" || name == "Undo button" ||
                name == "Redo button" || name == "Frame button") {
                EXPECT_LT(centre.y, near) << name << " at the bottom";
            } else if (name != "Hint") {  // a line under the number, not in a corner
                EXPECT_LT(screen.y - centre.y, near) << name << " at the top";
            }
        }

        // The panels fit when open: the level-complete panel where it grows, the menu 9 below
        // its resting place.
        GameObject* pause = menu->findChild("In game menu");
        GameObject* complete = menu->findChild("Level complete");
        const Vec3 rest = pause->localPosition();
        EXPECT_TRUE(panelOnScreen(*pause, *camera, {rest.x, rest.y - 9}).inside(screen));
        // Closed, the menu is out of sight: above the screen, or on a portrait screen behind
        // the bar over the band the level shows in.
        const Vec3 cam = camera->gameObject().position();
        const float band = camera->worldToScreenPoint({cam.x, cam.y + 4.8f, cam.z}).y;
        EXPECT_GE(panelOnScreen(*pause, *camera, {rest.x, rest.y}).y0, std::min(band, screen.y));
        const Vec3 at = complete->localPosition();
        EXPECT_TRUE(panelOnScreen(*complete, *camera, {at.x, at.y}).inside(screen));
        // The dims behind them cover the whole screen (the band a portrait one shows the level
        // in, the bars cover the rest): no bright strip above or below a panel.
        for (const char* name : {"In game menu shade", "Level complete shade"}) {
            const GameObject* shade = menu->findChild(name);
            ASSERT_NE(shade, nullptr) << name;
            const auto* sheet = shade->getComponent<engine::Sprite>();
            const Vec3 local = shade->localPosition();
            const float fill = 64.0f / 100;  // the fill region's pixels, in the controls' units
            const Rect r = onScreen(*camera, {cam.x + local.x, cam.y + local.y, 0},
                                    {sheet->scale.x * fill / 2, sheet->scale.y * fill / 2});
            const float top = std::min(band, screen.y);
            const float bottom = screen.y - top;
            EXPECT_TRUE(r.x0 <= 0 && r.x1 >= screen.x && r.y0 <= bottom && r.y1 >= top)
                << name << " " << r;
        }
    }
    // With the banner showing, the level's number moves down by its height, and the hints with
    // it: still under it, not over it.
    menu->findChild("Controls/Upper center")->getComponent<TKOffsetChange>()->ChangeOffset(-95);
    for (const Vec2 screen : {Vec2{640, 360}, Vec2{800, 600}, Vec2{2560, 1080}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) +
                     " with the banner");
        input.setScreenSize(screen);
        game.frames(2);
        const std::vector<Control> all = controls(*menu, *camera);
        const Rect& plate = all[all.size() - 2].rect;
        const Rect& hint = all.back().rect;
        EXPECT_FALSE(plate.overlaps(hint)) << plate << " and " << hint;
        EXPECT_LT(hint.y1, plate.y0) << "the hint under the number";
        EXPECT_TRUE(hint.inside(screen)) << hint;
    }
    game.engine().removeSystem(&input);
}

// The widest screen the game is checked on, really drawn: the start button shows whole in its
// corner.
TEST(ScreenLayout, TheStartButtonIsDrawnInTheCornerOfAWideScreen) {
    testing_support::TestGame game;
    testing_support::TempDir dir;
    const int w = 3840, h = 1600;
    auto r = engine::Renderer::create(game.engine(), {.headless = true, .width = w, .height = h});
    ASSERT_TRUE(r.ok()) << r.error().message;
    game.engine().addSystem(r->get());
    engine::ScriptedInput input(Vec2{float(w), float(h)});
    ASSERT_TRUE(play::startLevel(game.engine(), input, "Level1", 1).ok());
    game.frame();
    const auto file = dir.path() / "wide.png";
    ASSERT_TRUE((*r)->saveScreenshot(file).ok());

    GameObject* start = game.find("Start button");
    const engine::Camera* camera = game.find("GameMenu")->getComponent<engine::Camera>();
    const Vec2 c = camera->worldToScreenPoint(start->position());
    EXPECT_GT(c.x, w * 0.9f);
    EXPECT_LT(c.y, h * 0.15f);
    SDL_Surface* shot = IMG_Load(file.string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(shot);
    ASSERT_NE(rgba, nullptr);
    // Half-way between the button's icon and its edge: the button's light green face.
    const int x = int(c.x) + 45, y = h - 1 - int(c.y) - 45;
    const auto* px = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    EXPECT_GT(px[1], px[0]) << "green over red at (" << x << ", " << y << ")";
    EXPECT_GT(px[1], px[2]) << "green over blue";
    SDL_FreeSurface(rgba);
    game.engine().removeSystem(r->get());
    game.engine().removeSystem(&input);
}
