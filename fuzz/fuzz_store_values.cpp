// Values in the settings store from bytes: each of the game's keys gets an int or a text cut
// from the input, then the main menu and a level open on that store and a level is completed.
// Whatever the values, nothing may crash and the progress under "Levels" never goes down.

#include <cstdlib>
#include <optional>
#include <string>

#include "editor/design.h"
#include "fuzz_rig.h"
#include "level/global_vars.h"
#include "platform/core/world.h"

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
    if (eng.loadSceneNow("Main menu")) {
        rig.frames(3);
    }
    if (eng.loadSceneNow("Level1")) {
        rig.frames(3);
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
