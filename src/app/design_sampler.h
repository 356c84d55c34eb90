#pragma once
// Random designs a player could draw on a level, for `validate --density`: how many of them
// complete a level measures how hard it is (its solution density), and the cheapest that
// complete are the search for a par below the shipped one.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/play.h"
#include "app/validate.h"
#include "constructions/element_kind.h"

namespace play {

// What a design may use: where strokes start (the big pivots, then every end drawn), how many
// of each kind, and how far each kind reaches (a square of half side maxLength, on the grid).
struct SampleSpace {
    std::vector<engine::Vec2> pivots;
    struct Kind {
        ElementKind kind = ElementKind::Rail;
        int allowance = 0;
        float reach = 4;
    };
    std::vector<Kind> kinds;
    float grid = 1;
};

// The space of a level: its layout, with each kind's reach read from its template's
// Construction (maxLength) under assets.
SampleSpace sampleSpace(const std::filesystem::path& assets, const LevelLayout& layout);

// One design, the same for the same seed: 1 to the whole allowance of strokes, each of a kind
// with allowance left, from a pivot or a drawn end to, half the time, another pivot or end within
// reach, else a grid point within reach; never the same element twice.
std::vector<Stroke> randomDesign(const SampleSpace& space, uint64_t seed);

// The seed of design `index` of `level` under the run's seed: any split of the work over
// workers plays the same designs.
uint64_t designSeed(uint64_t seed, int level, int index);

}  // namespace play
