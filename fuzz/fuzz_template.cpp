// Template files from bytes: read and checked by the real loader, then built into a running
// scene (beside the shipped templates it may place) and run for a few frames.

#include "fuzz_rig.h"
#include "platform/data/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::Rig rig;
    engine::Engine& eng = rig.engine();
    auto def = eng.loader().parseTemplate(fuzzing::text(data, size), "Prefabs/Fuzz.json");
    if (def) {
        eng.loader().build(eng.world(), **def, nullptr);
        rig.frames(5);
    }
    rig.reset();
    return 0;
}
