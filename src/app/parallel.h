#pragma once
// Independent pieces of work spread over worker processes: validate's levels and its random
// designs are each a game of their own, and a game is not made to share a process. In the
// browser (parallel_web.cpp) every piece runs in turn in the page's one process.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace play {

// task(0) .. task(count - 1), at most jobs at once, each in a process of its own (jobs ≤ 1: in
// this one, in order). Returns each task's text by index; nothing for a worker that died
// before it finished (a crash), which the caller reports.
std::vector<std::optional<std::string>> runEach(int count, int jobs,
                                                const std::function<std::string(int)>& task);

// The jobs a machine runs well at once: its cores.
int defaultJobs();

}  // namespace play
