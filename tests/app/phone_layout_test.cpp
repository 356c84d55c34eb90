// Every screen of the game as a phone player meets it, on landscape screens from 640×360 to
// 2560×1440 CSS pixels (a test screen pixel is a CSS pixel; the page's drawing buffer only
// multiplies both): every item a finger can tap is at least 48×48, lies whole on the screen
// and overlaps no other tappable item; every text shown is at least 12 pixels high. The
// screens are reached by real clicks through the scripted pointer, in the game as it ships.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_app.h"
#include "app/play.h"
#include "editor/touch_actions.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/input/scripted_input.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "support/shipped_game.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr float kFinger = 48;     // CSS pixels, about 9 mm
constexpr float kSmallText = 12;  // CSS pixels

// Phones from the smallest to 21:9, a 4:3 tablet, desktops.
const Vec2 kLandscapes[] = {{640, 360},  {740, 360},  {844, 390},   {915, 412},  {1024, 768},
                            {1280, 548}, {1280, 720}, {1920, 1080}, {2560, 1440}};

// Scripted input whose screen the test resizes, as a rotation or a browser window does.
struct ResizableInput : engine::ScriptedInput {
    using engine::InputSystem::setScreenSize;
};

std::string sizeName(Vec2 s) {
    return std::to_string(int(s.x)) + "x" + std::to_string(int(s.y));
}

std::string rectText(const play::TappableItem& t) {
    std::ostringstream os;
    os << t.name << " [" << t.min.x << ", " << t.min.y << " – " << t.max.x << ", " << t.max.y
       << "]";
    return os.str();
}

struct ShownText {
    std::string object;
    float height;  // screen pixels
};

// Every text a player sees now: live, not clear, not shrunk to nothing, its anchor on the
// screen of a camera (every camera draws the whole world; the scenes keep each camera's part
// apart).
std::vector<ShownText> shownTexts(engine::World& world) {
    std::vector<const engine::Camera*> cameras;
    for (GameObject* root : world.roots()) {
        for (auto* c : root->getComponentsInChildren<engine::Camera>()) {
            if (c->live()) {
                cameras.push_back(c);
            }
        }
    }
    std::vector<ShownText> out;
    auto consider = [&](const GameObject& o, const std::string& text, float size,
                        engine::Color color) {
        if (text.empty() || color.a < 0.02f) {
            return;
        }
        const Vec3 p = o.position();
        const float units = size / 100 * o.lossyScale().y;
        float h = 0;
        for (const engine::Camera* camera : cameras) {
            const Vec2 a = camera->worldToScreenPoint(p);
            const Vec2 b = camera->worldToScreenPoint({p.x, p.y + units, p.z});
            const Vec2 screen = camera->screenSize();
            if (a.x >= 0 && a.y >= 0 && a.x <= screen.x && a.y <= screen.y) {
                h = b.y - a.y;
            }
        }
        if (h < 0.5f) {
            return;
        }
        std::string path = o.name();
        for (const GameObject* q = o.parent(); q; q = q->parent()) {
            path = q->name() + "/" + path;
        }
        out.push_back({path, h});
    };
    for (GameObject* root : world.roots()) {
        for (auto* t : root->getComponentsInChildren<engine::TextMesh>()) {
            if (t->live()) {
                consider(t->gameObject(), t->text, t->size, t->color);
            }
        }
        for (auto* t : root->getComponentsInChildren<engine::CanvasText>()) {
            if (t->live()) {
                consider(t->gameObject(), t->text, t->fontSize, t->color);
            }
        }
    }
    return out;
}

// The house banner's strip while it shows: the SDK takes taps on it, as a phone's does.
void addBanner(engine::World& world, std::vector<play::TappableItem>& items) {
    GameObject* view = world.find("House banner");
    GameObject* strip = view ? view->findChild("Anchor/Strip") : nullptr;
    const auto* camera = view ? view->getComponentInChildren<engine::Camera>() : nullptr;
    const auto* sprite = strip ? strip->getComponent<engine::SlicedSprite>() : nullptr;
    if (!camera || !sprite) {
        return;
    }
    const Vec3 c = strip->position();
    const float hw = sprite->dimensions.x / 200, hh = sprite->dimensions.y / 200;
    items.push_back({"House banner", camera->worldToScreenPoint({c.x - hw, c.y - hh, c.z}),
                     camera->worldToScreenPoint({c.x + hw, c.y + hh, c.z})});
}

void tick(engine::Engine& eng, int frames) {
    for (int i = 0; i < frames; ++i) {
        eng.frame(engine::Engine::kFixedStep);
    }
}

// The screen as it stands, on every landscape size; `state` names it in failures. expect
// names an item that must be among the tappable ones.
void checkEverySize(engine::Engine& eng, ResizableInput& input, const std::string& state,
                    const std::string& expect) {
    for (const Vec2 screen : kLandscapes) {
        SCOPED_TRACE(state + " at " + sizeName(screen));
        input.setScreenSize(screen);
        tick(eng, 3);  // published at the next frame's start, then placed in late update
        std::vector<play::TappableItem> items = play::tappableItems(eng);
        addBanner(eng.world(), items);
        bool found = false;
        for (size_t i = 0; i < items.size(); ++i) {
            const play::TappableItem& t = items[i];
            found = found || t.name == expect;
            EXPECT_GE(t.max.x - t.min.x, kFinger - 0.01f) << rectText(t);
            EXPECT_GE(t.max.y - t.min.y, kFinger - 0.01f) << rectText(t);
            EXPECT_TRUE(t.min.x >= -0.5f && t.min.y >= -0.5f && t.max.x <= screen.x + 0.5f &&
                        t.max.y <= screen.y + 0.5f)
                << "not whole on the screen: " << rectText(t);
            for (size_t j = i + 1; j < items.size(); ++j) {
                const play::TappableItem& u = items[j];
                const float w = std::min(t.max.x, u.max.x) - std::max(t.min.x, u.min.x);
                const float h = std::min(t.max.y, u.max.y) - std::max(t.min.y, u.min.y);
                EXPECT_FALSE(w > 0.5f && h > 0.5f) << rectText(t) << " overlaps " << rectText(u);
            }
        }
        EXPECT_TRUE(found) << "\"" << expect << "\" is not tappable";
        for (const ShownText& t : shownTexts(eng.world())) {
            EXPECT_GE(t.height, kSmallText - 0.01f) << t.object;
        }
    }
    input.setScreenSize({1280, 720});
    tick(eng, 3);
}

struct App {
    testing_support::TempDir dir;
    ResizableInput input;  // outlives the game, which holds it as a system
    std::unique_ptr<GameApp> app;

    App() {
        GameOptions options = testing_support::shippedGameOptions(dir.path());
        options.printLine = [](const std::string&) {};
        auto made = GameApp::create(options);
        EXPECT_TRUE(made.ok());
        if (made.ok()) {
            app = std::move(*made);
        }
    }
    ~App() {
        if (app) {
            eng().removeSystem(&input);
        }
    }
    engine::Engine& eng() { return app->engine(); }
    // A level opened as a player who answered the consent opens it, the banner loaded.
    void openLevel(const char* level) {
        eng().store().setString("PrivacyPolicy", "True");
        ASSERT_TRUE(play::startLevel(eng(), input, level, 1).ok());
        wait(1);
    }
    void click(const std::string& name) {
        ASSERT_TRUE(play::clickItem(eng(), input, name).ok()) << name;
    }
    // Game time at about ten times the wall clock's pace, so the house ads' loads (on the
    // wall clock) are not outrun.
    void wait(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            eng().frame(engine::Engine::kFixedStep);
            std::this_thread::sleep_for(std::chrono::microseconds(1667));
        }
    }
};

}  // namespace

TEST(PhoneLayout, EveryMenuScreenIsFingerSizedOnEveryLandscapePhone) {
    App a;
    ASSERT_TRUE(a.app);
    engine::Engine& eng = a.eng();
    eng.addSystem(&a.input);
    ASSERT_TRUE(eng.loadSceneNow("Main menu").ok());
    tick(eng, 2);
    a.wait(1);  // the banner's load
    checkEverySize(eng, a.input, "the consent window", "Agree button");
    a.click("Agree button");
    checkEverySize(eng, a.input, "the main panel", "Play button");
    a.click("Quit button");
    checkEverySize(eng, a.input, "the quit question", "Quit no button");
    a.click("Quit no button");
    a.click("Play button");
    checkEverySize(eng, a.input, "the level list", "Level 1 button");
    a.click("Next page button");
    checkEverySize(eng, a.input, "the level list's second page", "Previous page button");
    a.click("Previous page button");
    a.click("Level 1 button");
    checkEverySize(eng, a.input, "the vehicle list", "Vehicle 1 button");
    a.click("Back button");
    a.click("Back button");
    for (const char* panel : {"Options", "Credits", "Games"}) {
        a.click(std::string(panel) + " button");
        checkEverySize(eng, a.input, std::string("the ") + panel + " panel", "Back button");
        a.click("Back button");
    }
}

// "Create": the list of the player's levels, the editor, and a test-play with its way back.
TEST(PhoneLayout, TheCreateScreensAreFingerSizedOnEveryLandscapePhone) {
    App a;
    ASSERT_TRUE(a.app);
    engine::Engine& eng = a.eng();
    eng.addSystem(&a.input);
    eng.store().setString("PrivacyPolicy", "True");
    ASSERT_TRUE(eng.loadSceneNow("Main menu").ok());
    tick(eng, 2);
    a.wait(1);
    a.click("Create button");
    checkEverySize(eng, a.input, "the Create panel", "New button");
    a.click("New button");
    a.wait(1);  // the banner shown again, and the top row out of its way
    checkEverySize(eng, a.input, "the level editor", "Test play button");
    a.click("Test play button");
    a.wait(1);
    checkEverySize(eng, a.input, "a test-play", "Back to editor button");
    a.click("Back to editor button");
    a.wait(1);
    a.click("Back button");
    a.wait(1);
    checkEverySize(eng, a.input, "the Create panel with a level", "Share button");
}

TEST(PhoneLayout, EveryLevelScreenIsFingerSizedOnEveryLandscapePhone) {
    App a;
    ASSERT_TRUE(a.app);
    engine::Engine& eng = a.eng();
    // The next completion is the fifth: the rate window comes up with the panel.
    eng.store().setInt("5StarsCycleCount", 4);
    a.openLevel("Level1");
    checkEverySize(eng, a.input, "building", "Start button");
    a.click("Menu button");
    checkEverySize(eng, a.input, "the in-game menu", "Resume button");
    a.click("Resume button");

    auto solution = play::loadSolution(testing_support::shippedAssets() / "Solutions/Level1.json");
    ASSERT_TRUE(solution.ok());
    ASSERT_TRUE(play::drawSolution(eng, a.input, *solution).ok());
    a.click("Start button");
    checkEverySize(eng, a.input, "a run, with the stress legend", "Stress button");
    a.click("Start button");  // stopped: "Replay slow" shows beside start
    checkEverySize(eng, a.input, "a stopped run", "Replay slow button");
    a.click("Start button");
    tick(eng, 60 * 12);
    checkEverySize(eng, a.input, "the rate window over the level-complete panel",
                   "Thumb up button");
    a.click("Rate close button");
    checkEverySize(eng, a.input, "the level-complete panel", "Share Facebook button");
}

// A line tip stands in the lower row among the controls; its Got it button keeps clear of them.
TEST(PhoneLayout, ALevelsTipIsFingerSizedOnEveryLandscapePhone) {
    App a;
    ASSERT_TRUE(a.app);
    a.openLevel("Level2");
    checkEverySize(a.eng(), a.input, "building, with the prop's tip", "Got it button");
}

TEST(PhoneLayout, TheRewardedVideoIsFingerSizedOnEveryLandscapePhone) {
    App a;
    ASSERT_TRUE(a.app);
    engine::Engine& eng = a.eng();
    a.openLevel("Level2");
    a.click("Skip button");
    a.wait(1);
    checkEverySize(eng, a.input, "the rewarded video", "Ad close button");
}

namespace {

struct LevelView {
    const engine::Camera* camera = nullptr;
    TouchActions* editor = nullptr;
    float left = 0, right = 0, bottom = 0, top = 0;  // the camera's bounds, world units
};

LevelView levelView(engine::World& world) {
    LevelView v;
    for (GameObject* root : world.roots()) {
        if (auto* t = root->getComponentInChildren<TouchActions>()) {
            v.editor = t;
            v.camera = t->gameObject().getComponent<engine::Camera>();
            break;
        }
    }
    if (v.editor && v.editor->left && v.editor->right && v.editor->bottom && v.editor->top) {
        v.left = v.editor->left->position().x;
        v.right = v.editor->right->position().x;
        v.bottom = v.editor->bottom->position().y;
        v.top = v.editor->top->position().y;
    }
    return v;
}

// What the level camera shows, in world units.
engine::CameraExtents shown(const LevelView& v) {
    const Vec3 p = v.camera->gameObject().position();
    const engine::CameraExtents e = v.camera->visibleExtents();
    return {p.x + e.xMin, p.x + e.xMax, p.y + e.yMin, p.y + e.yMax};
}

std::string extentsText(const engine::CameraExtents& e) {
    std::ostringstream os;
    os << "x " << e.xMin << " … " << e.xMax << ", y " << e.yMin << " … " << e.yMax;
    return os.str();
}

}  // namespace

// On the smallest landscape phone every big pivot of every level can be pressed: on the
// screen, clear of every control, from where the level opens or after one pan.
TEST(PhoneLayout, EveryLevelsPivotsCanBeReachedOnTheSmallestPhone) {
    for (int n = 1; n <= 30; ++n) {
        const std::string name = "Level" + std::to_string(n);
        SCOPED_TRACE(name);
        testing_support::TestGame game;
        ResizableInput input;
        input.setScreenSize({640, 360});
        ASSERT_TRUE(play::startLevel(game.engine(), input, name, 1).ok());
        game.frames(2);
        const LevelView v = levelView(game.world());
        ASSERT_TRUE(v.camera && v.editor);
        std::vector<play::TappableItem> controls = play::tappableItems(game.engine());
        GameObject& cam = v.camera->gameObject();
        const Vec3 start = cam.position();
        const engine::CameraExtents e = v.camera->visibleExtents();
        // A pivot is pressed within a finger's reach of its centre: it needs that much room.
        const float reach = 24;
        auto clear = [&](Vec3 pivot) {
            const Vec2 s = v.camera->worldToScreenPoint(pivot);
            if (s.x < reach || s.y < reach || s.x > 640 - reach || s.y > 360 - reach) {
                return false;
            }
            for (const play::TappableItem& c : controls) {
                if (s.x > c.min.x - reach && s.x < c.max.x + reach && s.y > c.min.y - reach &&
                    s.y < c.max.y + reach) {
                    return false;
                }
            }
            return true;
        };
        const std::vector<GameObject*> pivots = game.world().findAllWithTag("BigPivot");
        EXPECT_GE(pivots.size(), 2u);
        for (GameObject* pivot : pivots) {
            const Vec3 p = pivot->position();
            bool reachable = clear(p);
            // One pan: the camera moved by up to a screen either way, within its bounds.
            for (float dx = -2 * e.xMax; !reachable && dx <= 2 * e.xMax; dx += 0.25f) {
                for (float dy = -2 * e.yMax; !reachable && dy <= 2 * e.yMax; dy += 0.25f) {
                    const Vec3 at{start.x + dx, start.y + dy, start.z};
                    if (at.x + e.xMin < v.left - 1e-3f || at.x + e.xMax > v.right + 1e-3f ||
                        at.y + e.yMin < v.bottom - 1e-3f || at.y + e.yMax > v.top + 1e-3f) {
                        continue;
                    }
                    cam.setPosition(at);
                    reachable = clear(p);
                }
            }
            cam.setPosition(start);
            EXPECT_TRUE(reachable) << "the pivot at (" << p.x << ", " << p.y << ")";
        }
        game.engine().removeSystem(&input);
    }
}

// Pinching out as far as it goes and panning into every corner never shows beyond the level's
// bounds, on a 16:9 phone and on the widest (21:9) one; the level opens inside them too.
TEST(PhoneLayout, PinchAndPanKeepTheViewInsideTheLevel) {
    for (const Vec2 screen : {Vec2{640, 360}, Vec2{844, 390}, Vec2{1280, 548}}) {
        for (const char* level : {"Level1", "Level26"}) {
            SCOPED_TRACE(std::string(level) + " at " + sizeName(screen));
            testing_support::TestGame game;
            ResizableInput input;
            input.setScreenSize(screen);
            ASSERT_TRUE(play::startLevel(game.engine(), input, level, 1).ok());
            game.frames(2);
            const LevelView v = levelView(game.world());
            ASSERT_TRUE(v.camera && v.editor);
            auto inside = [&](const char* when) {
                const engine::CameraExtents s = shown(v);
                EXPECT_TRUE(s.xMin >= v.left - 1e-3f && s.xMax <= v.right + 1e-3f &&
                            s.yMin >= v.bottom - 1e-3f && s.yMax <= v.top + 1e-3f)
                    << when << ": shows " << extentsText(s) << " in bounds x " << v.left << " … "
                    << v.right << ", y " << v.bottom << " … " << v.top;
            };
            inside("as the level opens");
            const Vec2 mid{screen.x / 2, screen.y / 2};
            // Fingers closing from most of the screen's width to nearly nothing, twice.
            for (int i = 0; i < 2; ++i) {
                input.pinch(mid, screen.x * 0.45f, 10, 20);
                game.frames(25);
            }
            inside("pinched out");
            const Vec2 corners[] = {
                {5, 5}, {screen.x - 5, 5}, {5, screen.y - 5}, {screen.x - 5, screen.y - 5}};
            for (const Vec2 to : corners) {
                input.touchDrag(mid, to, 8).wait(2);
                game.frames(14);
                inside("panned towards a corner");
            }
            for (int i = 0; i < 4; ++i) {
                input.wheel(mid, -3);
                game.frames(2);
            }
            inside("wheeled out");
            // A rotation to another shape keeps it inside as well.
            input.setScreenSize({screen.x * 0.8f, screen.y});
            game.frames(3);
            inside("after the screen changed shape");
            game.engine().removeSystem(&input);
        }
    }
}
