// The languages table from bytes: cut into cells, built into the per-language texts with every
// fault logged, and looked up.

#include "fuzz_rig.h"
#include "menus/localizator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::QuietLog log;
    Localizator::resetForTests();
    Localizator::csvFile = std::string(fuzzing::text(data, size));
    Localizator::FillArray(&log);
    for (const char* key : {"Play", "Level", "Options", ""}) {
        (void)Localizator::GetText(key);
        (void)Localizator::GetText(key, "German");
    }
    return 0;
}
