// `make soak`: the monkey for many frames (a million by default), printing frames per second.
// A broken invariant prints the seed, frame and scene and exits 1; a sanitizer report ends the
// process with the sanitizer's own code.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/monkey.h"

int main(int argc, char** argv) {
    long frames = 1000000;
    uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::strtol(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: quillmarsh_soak [--frames N] [--seed S]\n");
            return 2;
        }
    }
    std::fprintf(stderr, "monkey: seed %llu, %ld frames\n", static_cast<unsigned long long>(seed),
                 frames);
    const auto start = std::chrono::steady_clock::now();
    const testing_support::MonkeyReport report = testing_support::runMonkey(seed, frames);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string scenes;
    for (const std::string& s : report.scenes) {
        scenes += (scenes.empty() ? "" : ", ") + s;
    }
    std::printf(
        "monkey: seed %llu: %ld frames in %.1f s, %.0f frames per second; %ld clicks, "
        "at most %ld elements placed; scenes: %s\n",
        static_cast<unsigned long long>(seed), report.frames, seconds,
        seconds > 0 ? double(report.frames) / seconds : 0.0, report.clicks, report.placed,
        scenes.c_str());
    if (!report.failure.empty()) {
        std::fprintf(stderr, "%s\n", report.failure.c_str());
        return 1;
    }
    return 0;
}
