// Solution files from bytes: the file reader's parser, and a short solution drawn on the
// shipped Level1 through the level's own buttons and editor, as `play` draws it.

#include "app/play.h"
#include "fuzz_rig.h"
#include "platform/input/scripted_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::Rig rig;
    auto solution = play::parseSolution(fuzzing::text(data, size), "fuzz.json");
    // Each stroke takes some 20 frames; a few are enough to reach every kind of gesture.
    if (solution && solution->strokes.size() <= 4) {
        engine::ScriptedInput input;
        if (play::startLevel(rig.engine(), input, "1", solution->vehicle)) {
            (void)play::drawSolution(rig.engine(), input, *solution);
        }
        rig.engine().removeSystem(&input);
    }
    rig.reset();
    return 0;
}
