// Share codes from bytes: the code's reader (base64url, version, checksum, the capped inflate,
// the description's and the bridge's checks), then the level it holds built from the shipped
// template and loaded as the game opens one, for a few frames.

#include "fuzz_rig.h"
#include "level/level_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::Rig rig;
    auto shared = leveldata::decodeLevel(fuzzing::text(data, size));
    if (shared) {
        leveldata::setSharedLevel(leveldata::asSharedLevel(std::move(shared->level)));
        if (rig.engine().loadSceneNow(leveldata::kSharedScene)) {
            rig.frames(3);
        }
    }
    rig.reset();
    return 0;
}
