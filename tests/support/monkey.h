#pragma once
// The monkey: seeded random presses, drags, taps, pinches, wheel turns, the back key (Escape),
// F11 (a new screen size, as the window reports it) and clicks on whatever UI item is clickable,
// across every shipped scene (Scenes/*.json, found by file), checking after every frame that
// the allowances stay within the level's, the pool's keys are dense with no element both in it
// and destroyed, and the store's values read back with progress never going down.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct MonkeyReport {
    long frames = 0;      // frames run
    std::string failure;  // the first broken invariant, with the seed, frame and scene; or empty
    std::vector<std::string> scenes;  // every scene the run was in, in order of first visit
    long clicks = 0;                  // UI items clicked
    long placed = 0;                  // most elements in a level's pool at once
};

// Runs frames of the monkey from seed on the shipped assets; stops at the first broken
// invariant. Each scene gets its turn for sceneFrames frames before the next shipped one loads
// (scenes the game itself opens, through its buttons, come in between).
MonkeyReport runMonkey(uint64_t seed, long frames, long sceneFrames = 1500);

}  // namespace testing_support
