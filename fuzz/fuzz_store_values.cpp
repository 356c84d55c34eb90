// Values in the settings store from bytes: each of the game's keys gets an int or a text cut
// from the input, then a menu and a level open on that store and a level is completed.
// Whatever the values, nothing may crash and the progress under "Levels" never goes down.
// The menu and the level are small scenes holding every component that reads the store, as
// the shipped ones take tens of milliseconds each to build: this way a run is fast enough
// to try hundreds of values a second.

#include <cstdlib>
#include <optional>
#include <string>

#include "editor/design.h"
#include "fuzz_rig.h"
#include "level/global_vars.h"
#include "platform/core/world.h"

namespace {

// The main menu's readers of the store: progress, stars, the vehicle choice, the switches, the
// consent and the ads.
const char* kMenu = R"({"objects": [
  {"name": "Scripts", "components": [{"type": "GlobalVars"}]},
  {"name": "UI", "children": [
    {"name": "Sounds button", "components": [{"type": "SoundsButton"}]},
    {"name": "Level 1 button", "components": [{"type": "LevelButton", "output": "Scripts", "level": 1},
      {"type": "LevelButtonStars", "level": 1}]},
    {"name": "Level 3 button", "components": [{"type": "LevelButton", "output": "Scripts", "level": 3},
      {"type": "LevelButtonStars", "level": 3}]},
    {"name": "Vehicle 2 button", "components": [
      {"type": "VehicleButton", "output": "Scripts", "vehicle": 2, "levelsPass": 5}]}]},
  {"template": "Prefabs/UI/Consent", "components": [{"type": "PrivacyPolicy", "menuObject": "UI"}]},
  {"name": "Ads", "components": [{"type": "AdsManager", "testing": true,
    "androidFreeKey": "quillmarsh-free-house"}]}]})";

// A level's: the game state, the chosen vehicle, the kept design, the stars and the rate
// window's counter.
const char* kLevel = R"({"objects": [
  {"name": "Scripts", "components": [{"type": "GlobalVars", "level": 1}, {"type": "Pool"},
    {"type": "Level", "levelNumber": 1, "rails": 3, "props": 2, "ropes": 1}]},
  {"name": "Left", "position": [-20, 0]}, {"name": "Right", "position": [20, 0]},
  {"name": "Top", "position": [0, 10]}, {"name": "Bottom", "position": [0, -10]},
  {"name": "Spawn", "tag": "Respawn", "position": [-6, 0.6, 0]},
  {"template": "Prefabs/BigPivot", "name": "Pivot left", "position": [-2, 0]},
  {"template": "Prefabs/BigPivot", "name": "Pivot right", "position": [2, 0]},
  {"name": "Level camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
    {"type": "Camera"}, {"type": "ToolkitCamera", "pixelsPerMeter": 100},
    {"type": "TouchActions", "level": "Scripts", "left": "Left", "top": "Top",
     "right": "Right", "bottom": "Bottom", "stepPerSecond": 60, "minScale": 0.5, "maxScale": 2}]},
  {"name": "GameMenu", "position": [100, 100, -10], "children": [
    {"name": "Level complete", "components": [{"type": "LevelStars", "par": 1}]},
    {"name": "Rate window", "components": [{"type": "VoteManager", "cycle": 5, "canShow": true,
      "openPosition": [0, 97.4, 0]}]}]}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::Rig rig;
    // Per key: one byte says int (low bit set) or text; an int takes 4 bytes, a text runs to
    // the next 0xFF byte.
    size_t at = 0;
    for (std::string_view key : fuzzing::Rig::kKeys) {
        if (at >= size) {
            break;
        }
        const uint8_t how = data[at++];
        if (how & 1) {
            uint32_t v = 0;
            for (int i = 0; i < 4 && at < size; ++i) {
                v = (v << 8) | data[at++];
            }
            rig.store.seedInt(key, int(v));
        } else if (how & 2) {
            std::string value;
            while (at < size && data[at] != 0xFF) {
                value += char(data[at++]);
            }
            ++at;
            rig.store.seedString(key, value);
        }
    }
    // The readers on their own.
    (void)readSwitchWord(rig.store.getString("sounds"));
    (void)readStoredSwitch(rig.store, "music", true);
    (void)parseDesign(rig.store.getString("Design1"), "Design1");
    const std::optional<int> before = readStoredProgress(rig.store);

    // And as the game reads them.
    engine::Engine& eng = rig.engine();
    if (eng.loadSceneFromText(kMenu, "menu.json", "Main menu")) {
        rig.frames(2);
    }
    if (eng.loadSceneFromText(kLevel, "level.json", "Level1")) {
        rig.frames(2);
        if (engine::GameObject* scripts = eng.world().find("Scripts")) {
            if (auto* game = scripts->getComponent<GlobalVars>()) {
                game->load();
                game->save();
            }
        }
    }
    const std::optional<int> after = readStoredProgress(rig.store);
    if (before && (!after || *after < *before)) {
        std::abort();  // progress went down
    }
    rig.reset();
    return 0;
}
