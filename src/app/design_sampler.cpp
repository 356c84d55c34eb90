/*
 * Draws random designs from a level's pivots and allowances. The layout first becomes a space of
 * start points, kinds and reaches; a seed mixed from run, level and index then drives the strokes
 * one at a time. Each new end joins the points later strokes start from or aim at. The design
 * hangs on the order of the random draws, so adding, dropping or moving one changes what a seed
 * yields.
 */
#include "app/design_sampler.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/core/random.h"

namespace play {

namespace {

// The maxLength of the Construction in a template file; fallback when there is none.
float templateReach(const std::filesystem::path& file, float fallback) {
    std::ifstream in(file);
    // With exceptions off, a missing or malformed file parses to a discarded value, neither object
    // nor array, so the search finds nothing and the fallback stands.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    float out = fallback;
    // The Construction sits on the template's root or a child; the first one found counts.
    std::function<bool(const nlohmann::json&)> find = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            if (j.value("type", "") == "Construction" && j.contains("maxLength") &&
                j["maxLength"].is_number()) {
                out = j["maxLength"].get<float>();
                return true;
            }
            for (const auto& [key, value] : j.items()) {
                if (find(value)) {
                    return true;
                }
            }
        } else if (j.is_array()) {
            for (const nlohmann::json& v : j) {
                if (find(v)) {
                    return true;
                }
            }
        }
        return false;
    };
    find(doc);
    // The reach is later a divisor's partner and a step count, so zero, negative and non-finite
    // lengths give way to the fallback.
    return out > 0 && std::isfinite(out) ? out : fallback;
}

}  // namespace

SampleSpace sampleSpace(const std::filesystem::path& assets, const LevelLayout& layout) {
    SampleSpace out;
    out.pivots = layout.pivots;
    for (const auto& [kind, count] : layout.allowances) {
        if (count <= 0) {
            continue;
        }
        const ElementKindInfo& info = elementKindInfo(kind);
        out.kinds.push_back(
            {kind, count, templateReach(assets / (info.templatePath + ".json"), 4)});
    }
    return out;
}

uint64_t designSeed(uint64_t seed, int level, int index) {
    // splitmix64 of the three, so neighbouring indices give unrelated sequences
    uint64_t z = seed * 0x9e3779b97f4a7c15ull + uint64_t(level) * 0xbf58476d1ce4e5b9ull +
                 uint64_t(index) * 0x94d049bb133111ebull;
    // Unsigned arithmetic wraps, so overflow here is well defined and the same on every machine.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::vector<Stroke> randomDesign(const SampleSpace& space, uint64_t seed) {
    engine::Random random(seed);
    std::vector<Stroke> out;
    if (space.pivots.empty()) {
        return out;
    }
    std::vector<int> left;
    int total = 0;
    for (const SampleSpace::Kind& k : space.kinds) {
        left.push_back(k.allowance);
        total += k.allowance;
    }
    if (total == 0) {
        return out;
    }
    std::vector<engine::Vec2> points = space.pivots;
    // Half the designs try to spend the whole allowance; the rest aim for 1 to total strokes, the
    // upper bound being exclusive.
    const int wanted = random.value() < 0.5f ? total : random.range(1, total + 1);
    for (int n = 0; n < wanted; ++n) {
        std::vector<size_t> open;
        for (size_t k = 0; k < left.size(); ++k) {
            if (left[k] > 0) {
                open.push_back(k);
            }
        }
        // Never empty: wanted is at most total, and each earlier round used up at most one stroke.
        const size_t k = open[size_t(random.range(0, int(open.size())))];
        const float reach = space.kinds[k].reach;
        // The small margin keeps a quotient just under a whole number from losing a step.
        const int steps = int(std::floor(reach / space.grid + 1e-4f));
        // After 20 failed tries the stroke is given up with its allowance unspent, so a design can
        // end up shorter than wanted.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const engine::Vec2 from = points[size_t(random.range(0, int(points.size())))];
            engine::Vec2 to = from;
            std::vector<engine::Vec2> near, far;
            for (engine::Vec2 p : points) {
                if (samePlace(p, from)) {
                    continue;
                }
                const bool inReach = std::abs(p.x - from.x) <= reach + 1e-4f &&
                                     std::abs(p.y - from.y) <= reach + 1e-4f;
                (inReach ? near : far).push_back(p);
            }
            // With nothing near, a draw below 0.45 falls through to the far points; with nothing
            // far either, to a grid point.
            const float how = random.value();
            if (how < 0.45f && !near.empty()) {
                to = near[size_t(random.range(0, int(near.size())))];  // joins what is there
            } else if (how < 0.8f && !far.empty()) {
                // Aims at a pivot or end out of reach: as far towards it as the kind reaches.
                const engine::Vec2 aim = far[size_t(random.range(0, int(far.size())))];
                const float dx = aim.x - from.x, dy = aim.y - from.y;
                // A far point exceeds the reach on at least one axis, so the divisor is not zero.
                // With reach 4 and an aim 8 across and 6 up, the scale is 0.5 and the end lies 4
                // across and 3 up.
                const float scale = reach / std::max(std::abs(dx), std::abs(dy));
                to = {from.x + std::round(dx * scale / space.grid) * space.grid,
                      from.y + std::round(dy * scale / space.grid) * space.grid};
                if (samePlace(to, from)) {
                    continue;
                }
            } else {
                int dx = random.range(-steps, steps + 1);
                int dy = random.range(-steps, steps + 1);
                // Players draw long: half the time the end is at the kind's full reach.
                if (random.value() < 0.5f) {
                    (random.value() < 0.5f ? dx : dy) = random.value() < 0.5f ? -steps : steps;
                }
                to = {from.x + float(dx) * space.grid, from.y + float(dy) * space.grid};
                if (samePlace(to, from)) {
                    continue;
                }
            }
            // Direction and kind are both ignored: two points already joined by one kind are not
            // joined again by another.
            const bool twice = std::any_of(out.begin(), out.end(), [&](const Stroke& s) {
                return (samePlace(s.from, from) && samePlace(s.to, to)) ||
                       (samePlace(s.from, to) && samePlace(s.to, from));
            });
            if (twice) {
                continue;
            }
            out.push_back({elementKindName(space.kinds[k].kind), from, to, {}});
            // Points stay distinct, so a spot where several strokes meet is no likelier to be
            // picked than others.
            if (std::none_of(points.begin(), points.end(),
                             [&](engine::Vec2 p) { return samePlace(p, to); })) {
                points.push_back(to);
            }
            --left[k];
            break;
        }
    }
    return out;
}

}  // namespace play
