/*
 * Carries a bridge element from drawing to a run and back. Dragging stretches it, build fits its
 * colliders and bakes its sprites, createPivots ties it to its neighbours with hinges and frees
 * its bodies, and restore takes the joints off and puts it back. A rail or prop is one body with
 * its pivot circles on the root, while a rope is three bodies, so many methods branch on ropeLike.
 * Neighbours are found by point queries, so ropes have to go through enterWorld before the first
 * createPivots of a run.
 */
#include "constructions/construction.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "constructions/dynamic_batcher.h"
#include "constructions/pool.h"
#include "constructions/sound_switch.h"
#include "constructions/utils.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/toolkit/sprites.h"

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::DistanceJoint2D;
using engine::GameObject;
using engine::HingeJoint2D;
using engine::RigidBody2D;
using engine::Vec2;
using engine::Vec3;

namespace {
// A rope's editing box and pivot circles have fixed sizes.
constexpr float kRopeThicknessPixels = 32.0f;
constexpr float kRopePivotRadius = 0.16f;
}  // namespace

// The rotation, the local pivots and the hinges are not registered: Rotate, build and createPivots
// fill them in.
void Construction::describe(engine::TypeBuilder<Construction>& t) {
    t.field("name", &Construction::name);
    t.field("maxLength", &Construction::maxLength);
    t.field("breakForce", &Construction::breakForce);
    t.field("mass", &Construction::mass);
    t.field("beginPivotPos", &Construction::beginPivotPos);
    t.field("endPivotPos", &Construction::endPivotPos);
    t.field("zLevel", &Construction::zLevel);
    t.field("length", &Construction::length);
    t.field("createSound", &Construction::createSound);
    t.field("removeSound", &Construction::removeSound);
    t.field("breakPivotSound", &Construction::breakPivotSound);
    t.field("beginPivot2", &Construction::beginPivot2);
    t.field("endPivot2", &Construction::endPivot2);
    t.op("build", &Construction::build);
    t.op("createCollider", &Construction::createCollider);
    t.op("removeCollider", &Construction::removeCollider);
    t.op("CreatePivotCollider", &Construction::CreatePivotCollider);
    t.op("RemovePivotColliders", &Construction::RemovePivotColliders);
    t.op("createPivots", &Construction::createPivots);
    t.op("restore", &Construction::restore);
    t.op("Rotate", &Construction::Rotate);
}

// The tag is looked up at each call, so a new tag or another current kind table takes effect at
// once. The exception is breakForce, which is a copy and needs takeKindTraits again.
std::optional<ElementKind> Construction::kind() const {
    return parseElementKind(gameObject().tag());
}
const ElementKindInfo* Construction::traits() const {
    const std::optional<ElementKind> k = kind();
    return k ? KindTable::current().info(*k) : nullptr;
}
// Without a row in the table an element counts as rigid, so a big pivot takes the rail and prop
// branches.
bool Construction::ropeLike() const {
    const ElementKindInfo* t = traits();
    return t && t->ropeLike;
}
bool Construction::isBigPivot() const {
    return gameObject().compareTag("BigPivot");
}

GameObject* Construction::child(const char* childName) const {
    return gameObject().findChild(childName);
}

RigidBody2D* Construction::bodyOf(const engine::ObjectRef& obj) const {
    GameObject* o = obj.get();
    return o ? o->getComponent<RigidBody2D>() : nullptr;
}

engine::Vec2 Construction::middleDimensions() const {
    const engine::TiledSprite* m = middle.get();
    return m ? m->dimensions : middleDimensions_;
}

float Construction::thickness() const {
    return middleDimensions().y;
}

float Construction::pixelScale() const {
    return engine::pixelScale(camera_.get());
}

// Collects the handles the other methods work with. The tag has to be right by now, because it
// decides whether parts are looked up and which table row applies.
void Construction::onCreated() {
    camera_ = engine::Ref<engine::ToolkitCamera>(engine::findToolkitCamera(world()));
    if (GameObject* scripts = world().find("Scripts")) {
        globalVars = engine::Ref<SoundSwitch>(scripts->getComponent<SoundSwitch>());
        pool = engine::Ref<Pool>(scripts->getComponent<Pool>());
    }
    GameObject& self = gameObject();
    thisRigidBody2D = engine::Ref<RigidBody2D>(self.getComponent<RigidBody2D>());
    if (!isBigPivot()) {
        if (GameObject* b = child(kBeginPivotPart)) {
            beginPivot = b->ref();
        }
        if (GameObject* e = child(kEndPivotPart)) {
            endPivot = e->ref();
        }
        if (GameObject* m = child(kMiddlePart)) {
            // The size is copied while the sprite still exists, because thickness falls back on
            // this copy after baking.
            middle = engine::Ref<engine::TiledSprite>(m->getComponent<engine::TiledSprite>());
            if (middle) {
                middleDimensions_ = middle->dimensions;
            }
        }
    }
    spriteBatcher = engine::Ref<DynamicBatcher>(self.getComponent<DynamicBatcher>());
    staticSpriteBatcher =
        engine::Ref<engine::StaticSpriteBatcher>(self.getComponent<engine::StaticSpriteBatcher>());
    takeKindTraits();
    // A big pivot is a single point, so its begin and end are both its own position. In joinAt it
    // therefore matches on the first test, the one against endPivotPos.
    if (isBigPivot()) {
        const Vec3 p = self.position();
        beginPivotPos = {p.x, p.y};
        endPivotPos = beginPivotPos;
    }
}

// Comes after any change of breakForce by the table, as the whole-number copies are cut from the
// final value: 250.7 gives 250 for both ends.
void Construction::takeKindTraits() {
    // A kind may fix its strength in the kind table rather than in its template.
    if (const ElementKindInfo* t = traits(); t && t->breakForce) {
        breakForce = *t->breakForce;
    }
    beginBreakForce = int(std::trunc(breakForce));
    endBreakForce = beginBreakForce;
}

// The run turns the object itself, so the drawn rotation is kept apart here for restore to use.
void Construction::Rotate(float angle) {
    gameObject().setRotation(engine::Quat::euler(0, 0, angle));
    rotation = gameObject().rotation();
}

// Sets length in the unit the kind uses. With 100 pixels to a world unit and a distance of 1.5, a
// rail gets length 150 and a rope 1.5; code that reads length has to divide by the pixel scale for
// the first and not for the second. Only the width of a rail's sprite changes, its height stays.
void Construction::updateConstruction(float distance, float pixelDistance) {
    if (GameObject* e = endPivot.get()) {
        e->setLocalPosition({distance, 0, 0});
    }
    if (!ropeLike()) {
        middleDimensions_ = {pixelDistance, middleDimensions().y};
        if (engine::TiledSprite* m = middle.get()) {
            m->setDimensions(middleDimensions_);
        }
        length = middleDimensions_.x;
    } else {
        if (GameObject* m = child(kMiddlePart)) {
            // The root sits at the begin pivot, so half the distance along x is the middle of the
            // rope.
            m->setLocalPosition({distance * 0.5f, 0, 0});
        }
        length = distance;
    }
}

void Construction::playOne(const std::vector<std::string>& clips) {
    // Returns before the draw, so an empty list takes no number from the engine's random
    // generator.
    if (clips.empty()) {
        return;
    }
    const int i = engine().random().range(0, int(clips.size()));
    engine().audio().playOneShot(clips[size_t(i)], gameObject().position());
}

// Expects the object to be placed and turned already and length to be set, since the colliders and
// the local pivots are worked out from them.
void Construction::build(bool quiet) {
    createCollider();
    // Hinges come from createPivots, so an element that has not been through a run has none, and
    // its connected transforms stay as they are.
    if (HingeJoint2D* h = beginHinge.get(); h && h->connectedBody) {
        beginPivotConnectedTransform = h->connectedBody->objectRef();
    }
    if (HingeJoint2D* h = endHinge.get(); h && h->connectedBody) {
        endPivotConnectedTransform = h->connectedBody->objectRef();
    }
    if (DynamicBatcher* b = spriteBatcher.get()) {
        b->build();
    }
    if (!quiet && globalVars && globalVars->soundsOn()) {
        playOne(createSound);
    }
    const GameObject& self = gameObject();
    // Turns the world pivots into the element's own frame, where joinAt needs the end as a hinge
    // anchor. For an unscaled element at (1, 2) turned by 90 degrees, an end at (1, 5) becomes (3,
    // 0).
    const Vec3 b = self.inverseTransformPoint({beginPivotPos.x, beginPivotPos.y, 0});
    const Vec3 e = self.inverseTransformPoint({endPivotPos.x, endPivotPos.y, 0});
    beginPivotLocalPos = {b.x, b.y};
    endPivotLocalPos = {e.x, e.y};
    CreatePivotCollider();
}

namespace {
// The box collider of an object that is not on its way out.
BoxCollider2D* liveBox(const GameObject& o) {
    // A destroyed box can still be listed for a while. Counting it would make createCollider think
    // the element has its box and leave it with none once the old one is gone.
    for (engine::ComponentId id : o.componentIds()) {
        auto* box = engine::componentAs<BoxCollider2D>(o.world().component(id));
        if (box && !box->destroying()) {
            return box;
        }
    }
    return nullptr;
}
}  // namespace

void Construction::createCollider() {
    GameObject& self = gameObject();
    if (liveBox(self)) {
        return;
    }
    // Length is in pixels for rails and props and in world units for ropes, so only the first is
    // divided by the scale. At 100 pixels to a unit, a rail of length 200 and height 32 gets a box
    // of 2 by 0.32 centred at (1, 0), running from the begin pivot to the end pivot.
    const float p = pixelScale();
    const bool rope = ropeLike();
    const float h = thickness();
    self.addComponentWith<BoxCollider2D>([&](BoxCollider2D& box) {
        if (!rope) {
            box.offset = {length / p * 0.5f, 0};
            box.size = {length / p, h / p};
        } else {
            box.offset = {length * 0.5f, 0};
            box.size = {length, kRopeThicknessPixels / p};
        }
    });
}

void Construction::removeCollider() {
    // An element with no row in the table loses its box like a prop, but its centre of mass is
    // left alone.
    const ElementKindInfo* t = traits();
    if (t && t->keepsBoxInRun) {
        return;
    }
    GameObject& self = gameObject();
    // A second call finds no live box and stops here, so the centre of mass is only set when a box
    // is really taken away.
    BoxCollider2D* box = liveBox(self);
    if (!box) {
        return;
    }
    world().destroy(*box);
    if (t && t->centreOfMassAtMiddle) {
        if (RigidBody2D* body = thisRigidBody2D.get()) {
            const float p = pixelScale();
            body->setCenterOfMass({length / p * 0.5f, thickness() / p * 0.5f});
        }
    }
}

// Adds circles without looking for old ones, so a second call would double them; restore goes
// through keepPivotColliders for that reason.
void Construction::CreatePivotCollider() {
    if (ropeLike()) {
        for (const engine::ObjectRef& pivot : {beginPivot2, endPivot2}) {
            if (GameObject* o = pivot.get()) {
                o->addComponentWith<CircleCollider2D>([](CircleCollider2D& c) {
                    c.radius = kRopePivotRadius;
                    c.offset = {0, 0};
                });
                // The end part takes the rope's tag, so an object found by its pivot circle names
                // the same kind as the root.
                o->setTag(gameObject().tag());
            }
        }
        return;
    }
    // Circles as wide as the element is thick: 32 pixels at 100 to a unit give a radius of 0.16.
    // The begin circle is made first and the end circle second, an order that neighbourBefore
    // counts on being alike for each element.
    const float p = pixelScale();
    const float radius = thickness() / p * 0.5f;
    const float end = length / p;
    GameObject& self = gameObject();
    self.addComponentWith<CircleCollider2D>([&](CircleCollider2D& c) {
        c.radius = radius;
        c.offset = {0, 0};
    });
    self.addComponentWith<CircleCollider2D>([&](CircleCollider2D& c) {
        c.radius = radius;
        c.offset = {end, 0};
    });
}

std::vector<CircleCollider2D*> Construction::pivotCircles() const {
    // A rope's circles are on its end parts; the others' on the element itself.
    const GameObject& self = gameObject();
    return ropeLike() ? self.getComponentsInChildren<CircleCollider2D>()
                      : self.getComponents<CircleCollider2D>();
}

void Construction::RemovePivotColliders() {
    const std::vector<CircleCollider2D*> circles = pivotCircles();
    // The list was gathered beforehand, so destroying circles does not disturb the loop.
    for (CircleCollider2D* c : circles) {
        world().destroy(*c);
    }
}

void Construction::keepPivotColliders() {
    const std::vector<CircleCollider2D*> circles = pivotCircles();
    const auto live = std::count_if(circles.begin(), circles.end(),
                                    [](const CircleCollider2D* c) { return !c->destroying(); });
    // Both tests are needed. Two circles on their way out give live 0 of 2, and two good ones
    // beside a dying one give 2 of 3; either way the set is made anew rather than left half gone.
    if (live == 2 && live == std::ssize(circles)) {
        return;
    }
    RemovePivotColliders();
    CreatePivotCollider();
}

bool Construction::before(const Construction& other) const {
    auto points = [](const Construction& c) {
        return std::tuple(c.beginPivotPos.x, c.beginPivotPos.y, c.endPivotPos.x, c.endPivotPos.y);
    };
    // Coordinates are compared exactly and in turn: begin (0, 0) with end (1, 0) comes before
    // begin (0, 0) with end (1, 2), and a begin with a smaller x comes before both.
    if (points(*this) != points(other)) {
        return points(*this) < points(other);
    }
    // Only a big pivot and an element drawn on the spot share both points; the kind is read
    // from the tag, so only then.
    auto kindRank = [](const Construction& c) {
        const std::optional<ElementKind> k = c.kind();
        // A big pivot has no kind and ranks -1, ahead of an element with the same two points.
        return k ? int(*k) : -1;
    };
    return kindRank(*this) < kindRank(other);
}

// The counterpart of holdBodies, which takes the same three rope parts out of the world.
void Construction::enterWorld() {
    if (!ropeLike()) {
        return;  // a rail's or prop's body never leaves it
    }
    for (const char* part : {kBeginPivotPart, kEndPivotPart, kMiddlePart}) {
        GameObject* o = child(part);
        if (RigidBody2D* body = o ? o->getComponent<RigidBody2D>() : nullptr) {
            body->setSimulated(true);
        }
    }
}

namespace {
// A collider found at a pivot point and the element it belongs to, if any.
struct Neighbour {
    engine::Collider2D* collider;
    const Construction* element;
};

// Geometry order: elements by Construction::before, any other collider after them. One
// element's colliders keep the order they were found in, which is the order that element made
// them in (build always makes them alike), not the order of the drawing.
bool neighbourBefore(const Neighbour& a, const Neighbour& b) {
    // Two colliders without an element count as equal, and so do two of the same element below;
    // the stable sort then leaves them in the order they were found.
    if (!a.element || !b.element) {
        return a.element && !b.element;
    }
    return a.element != b.element && a.element->before(*b.element);
}
}  // namespace

void Construction::createPivots(int /*poolCount*/) {
    // The drawn poses are taken before any body is freed, as the run starts moving the parts from
    // then on. A missing part keeps its old record.
    if (ropeLike()) {
        for (auto [part, keep] :
             {std::pair{kBeginPivotPart, &drawnBegin_}, std::pair{kEndPivotPart, &drawnEnd_},
              std::pair{kMiddlePart, &drawnMiddle_}}) {
            if (const GameObject* o = child(part)) {
                *keep = {o->localPosition(), o->localRotation(), true};
            }
        }
    }
    auto* physics = engine().system<engine::Physics2D>();
    // Kept from call to call: a switch makes thousands of these queries.
    thread_local std::vector<engine::Collider2D*> found;
    // Ids are kept instead of pointers, and joinAt looks each one up again when it gets to it.
    // These lists are shared by all calls on a thread, so createPivots must not be entered again
    // while one is under way.
    thread_local std::vector<engine::ComponentId> atBegin;
    thread_local std::vector<engine::ComponentId> atEnd;
    thread_local std::vector<Neighbour> neighbours;
    atBegin.clear();
    atEnd.clear();
    // Both queries come before any joint exists. The neighbours are taken in geometry order,
    // not in the order their colliders were made, so the hinges (and the solver's order of
    // them) are the same however the bridge was drawn.
    if (physics) {
        for (auto [at, ids] :
             {std::pair{beginPivotPos, &atBegin}, std::pair{endPivotPos, &atEnd}}) {
            physics->overlapPointAll(at, found);
            neighbours.clear();
            for (engine::Collider2D* c : found) {
                neighbours.push_back({c, c->gameObject().getComponentInParent<Construction>()});
            }
            std::stable_sort(neighbours.begin(), neighbours.end(), neighbourBefore);
            for (const Neighbour& n : neighbours) {
                ids->push_back(n.collider->id());
            }
        }
    }
    // Cleared first so that a side without neighbours ends up with an empty handle and not one
    // from an earlier run.
    beginHinge = {};
    endHinge = {};
    joinAt(beginPivotPos, true, atBegin);
    joinAt(endPivotPos, false, atEnd);

    if (ropeLike()) {
        GameObject* b = child(kBeginPivotPart);
        GameObject* m = child(kMiddlePart);
        GameObject* e = child(kEndPivotPart);
        RigidBody2D* bb = b ? b->getComponent<RigidBody2D>() : nullptr;
        RigidBody2D* mb = m ? m->getComponent<RigidBody2D>() : nullptr;
        RigidBody2D* eb = e ? e->getComponent<RigidBody2D>() : nullptr;
        if (mb) {
            mb->setLinearDrag(1);
            // The middle is tied to each end separately, and a missing end just leaves its joint
            // out.
            for (RigidBody2D* end : {bb, eb}) {
                if (!end) {
                    continue;
                }
                // The two limits add up to the drawn length: a rope of 3 units gets two joints of
                // 1.5. As only the greatest distance is limited, the parts may come closer
                // together and the rope can hang slack.
                const float half = length * 0.5f;
                m->addComponentWith<DistanceJoint2D>([&](DistanceJoint2D& d) {
                    d.connectedBody = engine::Ref<RigidBody2D>(end);
                    d.anchor = {0, 0};
                    d.connectedAnchor = {0, 0};
                    d.distance = half;
                    d.maxDistanceOnly = true;
                });
            }
        }
        // The bodies are let go last, once the hinges and distance joints that hold them are in
        // place.
        for (RigidBody2D* body : {bb, mb, eb}) {
            if (body) {
                body->setKinematic(false);
                body->setSimulated(true);
            }
        }
        return;
    }
    if (RigidBody2D* body = thisRigidBody2D.get()) {
        body->setKinematic(false);
        body->setSimulated(true);
    }
}

// Adds one hinge for each neighbour's circle found at the point. The neighbour does the same from
// its side, so two elements that meet commonly end up with a hinge from each. Only the last hinge
// made stays in beginHinge or endHinge.
void Construction::joinAt(Vec2 point, bool beginSide,
                          const std::vector<engine::ComponentId>& found) {
    const bool rope = ropeLike();
    GameObject* carrier = (beginSide ? beginPivot2 : endPivot2).get();
    if (!carrier) {
        return;
    }
    for (engine::ComponentId id : found) {
        // Only pivot circles make a joint; an editing box that happens to cover the point is
        // passed over.
        auto* circle = engine::componentAs<CircleCollider2D>(world().component(id));
        if (!circle) {
            continue;
        }
        Construction* n = circle->gameObject().getComponentInParent<Construction>();
        // The query at an element's own pivot also finds its own circle, which must not be joined
        // to itself.
        if (!n || n == this) {
            continue;
        }
        RigidBody2D* connected = nullptr;
        // The begin side of a rail or prop falls back on the neighbour's own body when neither
        // pivot matches. An end side or a rope has no such fallback and is pinned to the world.
        if (beginSide && !rope) {
            connected = n->thisRigidBody2D.get();
        }
        // The end is tried before the begin. A match replaces the fallback even if the matched
        // pivot has no body, and the hinge then holds to a fixed world point.
        if (samePoint(point, n->endPivotPos)) {
            connected = bodyOf(n->endPivot2);
        } else if (samePoint(point, n->beginPivotPos)) {
            connected = bodyOf(n->beginPivot2);
        }
        // The stronger of the two elements decides. With 100 here and 150.5 at the neighbour, a
        // begin hinge breaks at 150.5 and an end hinge at 150.
        const float stronger = n->breakForce > breakForce ? n->breakForce : breakForce;
        // A rope's hinge sits on the end part itself, so its anchor is that part's origin. The end
        // of a rail or prop needs endPivotLocalPos, which build must have set.
        const Vec2 anchor = beginSide || rope ? Vec2{0, 0} : endPivotLocalPos;
        // Without a body the connected anchor is a world point: the found pivot's own centre,
        // so an unmatched rope end stays where it was drawn instead of flying to the origin.
        Vec2 connectedAnchor = circle->offset;
        if (!connected) {
            const Vec3 w =
                circle->gameObject().transformPoint({circle->offset.x, circle->offset.y, 0});
            connectedAnchor = {w.x, w.y};
        }
        HingeJoint2D& hinge = carrier->addComponentWith<HingeJoint2D>([&](HingeJoint2D& h) {
            h.anchor = anchor;
            h.connectedBody = engine::Ref<RigidBody2D>(connected);
            h.connectedAnchor = connectedAnchor;
            h.breakForce = beginSide ? stronger : std::trunc(stronger);
        });
        (beginSide ? beginHinge : endHinge) = engine::Ref<HingeJoint2D>(&hinge);
    }
}

namespace {
// Build mode's still body: kinematic, and without the velocity a kinematic body would keep from
// the run. Out of the world, it no longer collides nor answers point queries.
void holdStill(RigidBody2D& body, bool outOfWorld) {
    body.setVelocity({0, 0});
    body.setAngularVelocity(0);
    body.setKinematic(true);
    if (outOfWorld) {
        body.setSimulated(false);
    }
}
}  // namespace

void Construction::holdBodies() {
    if (!ropeLike()) {
        // A rail's or prop's body stays in the world: the editor finds it by point queries.
        if (RigidBody2D* body = gameObject().getComponent<RigidBody2D>()) {
            holdStill(*body, false);
        }
        return;
    }
    // A rope's parts wait outside the world until createPivots lets them in.
    for (const char* part : {kBeginPivotPart, kEndPivotPart, kMiddlePart}) {
        GameObject* o = child(part);
        if (RigidBody2D* body = o ? o->getComponent<RigidBody2D>() : nullptr) {
            holdStill(*body, true);
        }
    }
}

// The colliders come back and the bodies are held still before any pose is written, so no speed
// left from the run carries the element off again.
void Construction::restore() {
    isBeginPivot = false;
    isEndPivot = false;
    beginHinge = {};
    endHinge = {};
    createCollider();
    keepPivotColliders();
    holdBodies();
    if (!ropeLike()) {
        GameObject& self = gameObject();
        // Goes through all hinges on the object and not just the two handles, since a pivot with
        // several neighbours has several hinges.
        for (HingeJoint2D* h : self.getComponents<HingeJoint2D>()) {
            world().destroy(*h);
        }
        // The root's origin is the begin pivot, so that point and the saved rotation are enough to
        // place a rail or prop.
        self.setPosition({beginPivotPos.x, beginPivotPos.y, float(zLevel)});
        self.setRotation(rotation);
        return;
    }
    auto putBack = [&](const char* childName, Vec2 at, const LocalPose& drawn) {
        GameObject* o = child(childName);
        if (!o) {
            return;
        }
        // A rope that has not been through createPivots has no recorded pose, so its ends go to
        // the pivot points in world terms.
        if (drawn.kept) {
            o->setLocalPosition(drawn.position);
            o->setLocalRotation(drawn.rotation);
        } else {
            o->setPosition({at.x, at.y, float(zLevel)});
            o->setRotation(rotation);
        }
        for (HingeJoint2D* h : o->getComponents<HingeJoint2D>()) {
            world().destroy(*h);
        }
    };
    putBack(kBeginPivotPart, beginPivotPos, drawnBegin_);
    putBack(kEndPivotPart, endPivotPos, drawnEnd_);
    if (GameObject* m = child(kMiddlePart)) {
        // Both distance joints were added to the middle, so the end parts need no search for them.
        for (DistanceJoint2D* d : m->getComponents<DistanceJoint2D>()) {
            world().destroy(*d);
        }
        // Its turn too: a middle left turned by the last run starts the next one differently.
        if (drawnMiddle_.kept) {
            m->setLocalPosition(drawnMiddle_.position);
            m->setLocalRotation(drawnMiddle_.rotation);
        } else {
            // The same place updateConstruction gives it; the rotation is left as it is.
            m->setLocalPosition({length * 0.5f, 0, 0});
        }
    }
}

// Only the sound is handled here. The hinge handles are reset by restore or by the next
// createPivots.
void Construction::onJointBroken(engine::ComponentId /*joint*/) {
    if (globalVars && globalVars->soundsOn()) {
        playOne(breakPivotSound);
    }
}
