/*
 * Turns hinge reactions into one load per placed element. elementLoads first lists the live
 * elements, then credits each active hinge's force to the element that carries it and, reversed,
 * to the element at its other end. take measures that force against the hinge's break force along
 * the axis given by elementEnds, and keeps the largest share. placedElementOf leads from a body
 * back to its element, and elementLabel names an element for display.
 */
#include "constructions/stress.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "constructions/construction.h"
#include "constructions/element_kind.h"
#include "constructions/pool.h"
#include "platform/core/world.h"
#include "platform/physics2d/physics2d.h"

using engine::GameObject;
using engine::Vec2;

namespace {

Vec2 flat(engine::Vec3 v) {
    return {v.x, v.y};
}

// Counts force on the element as a load at point if it is the largest one seen there.
void take(ElementLoad& load, const Construction& c, Vec2 force, Vec2 point, float breakForce) {
    // Without a positive, finite break force there is no share to work out; writing the test as a
    // negation also turns NaN away.
    if (!(breakForce > 0) || !std::isfinite(breakForce)) {
        return;
    }
    const float magnitude = std::hypot(force.x, force.y);
    const auto [a, b] = elementEnds(c);
    const Vec2 centre{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    // Outwards along the element, towards the end the hinge holds.
    Vec2 axis{b.x - a.x, b.y - a.y};
    // The sign of this projection tells which half the hinge is on. For ends (0,0) and (4,0),
    // break force 100 and force (30,40), the share is 50/100 = 0.5. At (4,0) the axis points right
    // and axial is 0.3; at (0,0) it is flipped and axial is -0.3.
    const float along = (point.x - centre.x) * axis.x + (point.y - centre.y) * axis.y;
    const float len = std::hypot(axis.x, axis.y);
    float axial = 0;
    // An element of almost no length has no direction: axial stays 0, but the full magnitude can
    // still count as its share.
    if (len > 1e-6f && magnitude > 0) {
        const float sign = along >= 0 ? 1.0f : -1.0f;
        axis = {axis.x / len * sign, axis.y / len * sign};
        axial = (force.x * axis.x + force.y * axis.y) / breakForce;
    }
    float share = magnitude / breakForce;
    // A member that can only pull (a rope) carries only the pull along it: a push or a
    // sideways tug on its ends is its own weight or slack, not a load on it.
    const ElementKindInfo* traits = c.traits();
    // In the example above a rope's share would be 0.3 at (4,0) and 0 at (0,0), where the force
    // pushes.
    if (traits && traits->stress == StressSign::Pull) {
        axial = std::max(axial, 0.0f);
        share = axial;
    }
    // On equal shares the earlier hinge stays, so share and axial come from the same hinge.
    if (!(share > load.share)) {
        return;
    }
    load.share = share;
    load.axial = axial;
}

}  // namespace

std::pair<Vec2, Vec2> elementEnds(const Construction& c) {
    const GameObject& self = c.gameObject();
    // A rope's ends are separate bodies, so they are read from its parts; if either is missing,
    // the stored pivot positions stand in. Other elements carry their local pivots through the
    // root's transform.
    if (c.ropeLike()) {
        const GameObject* b = self.findChild(kBeginPivotPart);
        const GameObject* e = self.findChild(kEndPivotPart);
        if (b && e) {
            return {flat(b->position()), flat(e->position())};
        }
        return {c.beginPivotPos, c.endPivotPos};
    }
    return {flat(self.transformPoint({c.beginPivotLocalPos.x, c.beginPivotLocalPos.y, 0})),
            flat(self.transformPoint({c.endPivotLocalPos.x, c.endPivotLocalPos.y, 0}))};
}

GameObject* placedElementOf(const Pool& pool, const GameObject& part) {
    // Climbs from the part itself to its ancestors, so a rope's end body leads to the rope's root.
    // o is never null inside the loop, so empty entries cannot match.
    for (const GameObject* o = &part; o; o = o->parent()) {
        for (const engine::ObjectRef& entry : pool.constructions) {
            if (entry.get() == o) {
                return entry.get();
            }
        }
    }
    return nullptr;
}

std::vector<ElementLoad> elementLoads(const Pool& pool) {
    std::vector<ElementLoad> out;
    std::vector<const Construction*> of;
    // Maps an element's root to its place in out, which differs from its pool key once entries are
    // skipped: with keys A, empty, C, the load of C is at 1.
    std::unordered_map<const GameObject*, size_t> index;
    for (const engine::ObjectRef& entry : pool.constructions) {
        const GameObject* o = entry.get();
        const Construction* c = o && !o->destroying() ? o->getComponent<Construction>() : nullptr;
        if (!c) {
            continue;
        }
        index[o] = out.size();
        out.push_back({entry, 0, 0});
        of.push_back(c);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const GameObject& root = *out[i].element.get();
        for (const engine::HingeJoint2D* h : root.getComponentsInChildren<engine::HingeJoint2D>()) {
            if (!h->active() || h->destroying()) {
                continue;
            }
            const Vec2 force = h->reactionVector();
            const GameObject& carrier = h->gameObject();
            const Vec2 point = flat(carrier.transformPoint({h->anchor.x, h->anchor.y, 0}));
            take(out[i], *of[i], force, point, h->breakForce);
            // The neighbour it joins feels the same force the other way.
            const engine::RigidBody2D* other = h->connectedBody.get();
            if (!other) {
                continue;
            }
            if (const GameObject* n = placedElementOf(pool, other->gameObject())) {
                // A hinge between two parts of one element was already counted above, hence the
                // check against i. A neighbour left out of the first pass has no index and is
                // skipped.
                if (auto it = index.find(n); it != index.end() && it->second != i) {
                    take(out[it->second], *of[it->second], {-force.x, -force.y}, point,
                         h->breakForce);
                }
            }
        }
    }
    return out;
}

std::string elementLabel(const Pool& pool, const GameObject& element) {
    int n = 0;
    for (const engine::ObjectRef& entry : pool.constructions) {
        const GameObject* o = entry.get();
        // Empty entries do not count, so removing the first of two rails turns "Rail 2" into "Rail
        // 1".
        if (!o || o->tag() != element.tag()) {
            continue;
        }
        ++n;
        if (o == &element) {
            return element.tag() + " " + std::to_string(n);
        }
    }
    return element.name();
}
