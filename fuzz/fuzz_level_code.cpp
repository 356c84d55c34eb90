// Share codes from bytes: the code's reader (base64url, version, checksum, the capped inflate,
// the description's and the bridge's checks), then the level it holds built from the shipped
// template and loaded as the game opens one, for a few frames. Bytes that open with "{" are a
// description's text instead, so the checks and the builder get mutations a checksum would
// otherwise turn away.

#include "fuzz_rig.h"
#include "level/level_builder.h"
#include "level/level_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::Rig rig;
    const std::string_view text = fuzzing::text(data, size);
    std::optional<nlohmann::json> level;
    if (text.starts_with("{")) {
        if (auto desc = leveldata::parseDescription(text, "fuzz.json")) {
            level = std::move(*desc);
        }
    } else if (auto shared = leveldata::decodeLevel(text)) {
        level = std::move(shared->level);
    }
    if (level) {
        leveldata::setSharedLevel(leveldata::asSharedLevel(std::move(*level)));
        if (rig.engine().loadSceneNow(leveldata::kSharedScene)) {
            rig.frames(3);
        }
    }
    rig.reset();
    return 0;
}
