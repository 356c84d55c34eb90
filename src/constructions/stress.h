#pragma once
// What a run does to the bridge, read from the hinges' reactions of the last physics step (the
// ones the break check reads): each placed element's load as a share of its joints' break
// force, and whether it is being pulled apart (tension) or pushed together (compression).

#include <string>
#include <utility>
#include <vector>

#include "platform/core/handles.h"
#include "platform/core/math.h"

class Construction;
class Pool;
namespace engine {
class GameObject;
}

struct ElementLoad {
    engine::ObjectRef element;  // the element's root
    // The highest reaction over break force among the hinges that hold it: 0 unloaded, 1 at the
    // point of breaking.
    float share = 0;
    // That hinge's force along the element, as a share of the break force: above 0 the hinge
    // pulls the element's end outwards (tension), below 0 it pushes it inwards (compression).
    float axial = 0;
};

// One entry per placed element in key order (removed entries skipped), unloaded in build mode.
std::vector<ElementLoad> elementLoads(const Pool& pool);

// The element's two ends where they are now (world units): its pivots, carried by its body in
// a run; a rope's by its end parts.
std::pair<engine::Vec2, engine::Vec2> elementEnds(const Construction& c);

// "Rail 2": the element's kind and its place among the placed elements of that kind, counted
// from 1 in placing order; its own name when it is not in the pool.
std::string elementLabel(const Pool& pool, const engine::GameObject& element);

// The placed element an object belongs to (the root of the element it is part of), or nullptr.
engine::GameObject* placedElementOf(const Pool& pool, const engine::GameObject& part);
