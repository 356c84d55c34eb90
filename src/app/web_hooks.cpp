#include "app/web_hooks.h"

#include <emscripten.h>

#include <string>

#include "app/play.h"
#include "level/level_code.h"
#include "menus/localizator.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"

namespace {

engine::Engine* game = nullptr;
engine::WindowSystem* gameWindow = nullptr;

// Screen pixels (y up, in the window's input size) to the page's CSS pixels (y down); the
// canvas stands inside the page's safe area, so its corner may be off the page's.
void toPage(engine::Vec2 at, float* xy) {
    const auto* input = game->system<engine::InputSystem>();
    const float height = input ? input->heldInput().screenSize().y : 0;
    const double left = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; });
    const double top = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; });
    xy[0] = static_cast<float>(left) + at.x;
    xy[1] = static_cast<float>(top) + height - at.y;
}

}  // namespace

void exposeToPage(engine::Engine& engine, engine::WindowSystem& window) {
    game = &engine;
    gameWindow = &window;
    // A link to a level (#level=CODE in the page's address) opens it at once.
    const int bytes = EM_ASM_INT({ return lengthBytesUTF8(location.hash || ""); });
    std::string address(static_cast<size_t>(bytes) + 1, '\0');
    EM_ASM({ stringToUTF8(location.hash || "", $0, $1); }, address.data(), bytes + 1);
    address.resize(static_cast<size_t>(bytes));
    if (address.starts_with("#level=")) {
        (void)leveldata::openLevelCode(engine, address);
    }
}

extern "C" {

// Opens the level of a share code (the page's address changed to #level=CODE): "" when it
// opens, else why not (the game stays where it is).
EMSCRIPTEN_KEEPALIVE const char* qm_open_level(const char* code) {
    static std::string why;
    why.clear();
    if (game) {
        if (engine::Status s = leveldata::openLevelCode(*game, code ? code : ""); !s) {
            why = s.error().message;
        }
    }
    return why.c_str();
}

// The scene shown now, "" before the first.
EMSCRIPTEN_KEEPALIVE const char* qm_scene() {
    static std::string name;
    name = game ? game->sceneName() : std::string();
    return name.c_str();
}

// Where a tap presses the UI item named name (xy: two floats, page pixels); 0 when it cannot be
// tapped now (absent, off screen, covered or still moving).
EMSCRIPTEN_KEEPALIVE int qm_item_point(const char* name, float* xy) {
    if (!game) {
        return 0;
    }
    auto at = play::clickablePoint(*game, name);
    if (!at) {
        return 0;
    }
    toPage(*at, xy);
    return 1;
}

// Where the world point (x, y) of the level shows on the page, through the level's camera.
EMSCRIPTEN_KEEPALIVE int qm_world_point(float x, float y, float* xy) {
    engine::Camera* camera = game ? engine::mainCamera(game->world()) : nullptr;
    if (!camera) {
        return 0;
    }
    toPage(camera->worldToScreenPoint({x, y, 0}), xy);
    return 1;
}

// A number in the settings store ("Levels": the levels opened), or fallback.
EMSCRIPTEN_KEEPALIVE int qm_stored_int(const char* key, int fallback) {
    return game ? game->store().getInt(key, fallback) : fallback;
}

// A text in the settings store ("PrivacyPolicy": "True" or "False"), "" when the key holds a
// number, null when it is absent: a test tells "not stored" from any stored answer.
EMSCRIPTEN_KEEPALIVE const char* qm_stored_text(const char* key) {
    static std::string text;
    if (!game || !game->store().hasKey(key)) {
        return nullptr;
    }
    text = game->store().getString(key);
    return text.c_str();
}

// The text of key in assets/Languages.csv in the game's language (English behind it), "" when
// the table has none: the page's own words (the portrait screen) in the game's language.
EMSCRIPTEN_KEEPALIVE const char* qm_text(const char* key) {
    static std::string text;
    text = Localizator::GetText(key);
    return text.c_str();
}

// Holds the game paused with its sound (held 1) or lets it go on where it was (0), whatever
// the page's focus does meanwhile: the page holds it while a phone stands upright.
EMSCRIPTEN_KEEPALIVE void qm_hold(int held) {
    if (gameWindow) {
        gameWindow->hold(held != 0);
    }
}

// Game time in seconds: it stands still while the game is held or paused.
EMSCRIPTEN_KEEPALIVE double qm_time() {
    return game ? game->time() : 0;
}

}  // extern "C"
