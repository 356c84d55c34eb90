/*
 * Runs the tasks one after another in the calling process, ignoring the job count, so every result
 * holds a value.
 */
#include "app/parallel.h"

#include <vector>

namespace play {

std::vector<std::optional<std::string>> runEach(int count, int,
                                                const std::function<std::string(int)>& task) {
    std::vector<std::optional<std::string>> out;
    for (int i = 0; i < count; ++i) {
        out.emplace_back(task(i));
    }
    return out;
}

int defaultJobs() {
    return 1;
}

}  // namespace play
