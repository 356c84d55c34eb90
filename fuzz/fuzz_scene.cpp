// Scene files from bytes: the real loader, then a real scene load into a headless engine with
// both physics worlds, and a few frames of it running.

#include "fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::Rig rig;
    if (rig.engine().loadSceneFromText(fuzzing::text(data, size), "fuzz.json", "Level1")) {
        rig.frames(5);
    }
    rig.reset();
    return 0;
}
