#pragma once
// A line drawn through a list of points (a rope): world positions, a width in world units and
// a colour. The renderer draws it as a strip of quads, one per pair of neighbouring points.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

namespace engine {

class LineRenderer : public Component {
  public:
    std::vector<Vec3> positions;   // world units
    int initialPositionCount = 2;  // the scene's "positionCount": points made at creation
    float width = 0.1f;            // world units
    Color color;
    int sortingOrder = 0;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Resizes the list; new points are at the origin.
    void setPositionCount(int n) { positions.resize(n > 0 ? size_t(n) : 0); }
    // Sets point i; an index outside the list is ignored (the count is the scene's to set).
    void setPosition(int i, Vec3 p) {
        if (i >= 0 && i < positionCount()) {
            positions[size_t(i)] = p;
        }
    }
    Vec3 getPosition(int i) const {
        return i >= 0 && i < positionCount() ? positions[size_t(i)] : Vec3{};
    }
    static void describe(TypeBuilder<LineRenderer>& t);

  protected:
    void onCreated() override {
        if (positions.empty()) {
            setPositionCount(initialPositionCount);
        }
    }
};

}  // namespace engine
