#pragma once
// One bridge element the player drew (a rail, a prop or a rope), or one of the
// level's fixed anchor pivots ("BigPivot"). Its kind is its root object's tag.
// In build mode it is still (kinematic) with an editing box and two pivot
// circles; createPivots joins it to its neighbours for a run, restore puts it
// back exactly where it was drawn.

#include <optional>
#include <string>
#include <vector>

#include "constructions/element_kind.h"

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

class DynamicBatcher;
class SoundSwitch;
class Pool;
namespace engine {
class RigidBody2D;
class HingeJoint2D;
class CircleCollider2D;
class StaticSpriteBatcher;
class TiledSprite;
class ToolkitCamera;
}  // namespace engine

class Construction : public engine::Component {
  public:
    std::string name;
    float maxLength = 0;   // world units a drag may reach along x and along y
    float breakForce = 0;  // N, the strength of this element's joints
    float mass = 0.5f;
    engine::Vec2 beginPivotPos;
    engine::Vec2 endPivotPos;
    engine::Vec2 beginPivotLocalPos;
    engine::Vec2 endPivotLocalPos;
    engine::Quat rotation;
    int zLevel = 0;
    float length = 0;  // sprite pixels for rails and props, world units for ropes
    std::vector<std::string> createSound{""};
    std::vector<std::string> removeSound{""};
    std::vector<std::string> breakPivotSound{""};
    engine::Ref<engine::TiledSprite> middle;
    engine::Ref<DynamicBatcher> spriteBatcher;  // absent on ropes and big pivots
    engine::ObjectRef beginPivot;
    engine::ObjectRef endPivot;
    engine::ObjectRef beginPivot2;
    engine::ObjectRef endPivot2;
    engine::Ref<SoundSwitch> globalVars;
    engine::Ref<Pool> pool;
    bool isBeginPivot = false;
    bool isEndPivot = false;
    engine::Ref<engine::RigidBody2D> thisRigidBody2D;
    engine::ObjectRef beginPivotConnectedTransform;
    engine::ObjectRef endPivotConnectedTransform;
    engine::Ref<engine::StaticSpriteBatcher> staticSpriteBatcher;
    int beginBreakForce = 0;
    int endBreakForce = 0;
    engine::Ref<engine::HingeJoint2D> beginHinge;
    engine::Ref<engine::HingeJoint2D> endHinge;

    // Stretches the element to distance world units (pixelDistance = distance × P).
    void updateConstruction(float distance, float pixelDistance);
    // Turns the element to angle degrees about the screen normal, counter-clockwise.
    void Rotate(float angle);
    // Finishes a drawn element: box collider, baked sprites, the placing sound (unless quiet:
    // an element drawn again rather than by the player), local pivots and pivot colliders.
    void build(bool quiet = false);
    // Adds the box collider unless the root already has one.
    void createCollider();
    // Takes the box away from props and ropes for a run; rails keep theirs.
    void removeCollider();
    // Adds the two circle colliders at the pivots.
    void CreatePivotCollider();
    // Removes those circle colliders.
    void RemovePivotColliders();
    // Keeps the two circles where they are: they ride on the element's bodies through a run
    // and come back with them, so only missing or extra ones make them anew.
    void keepPivotColliders();
    // Lets every body of the element into the physics world, still kinematic, so its pivots
    // answer the point queries of the other elements' createPivots.
    void enterWorld();
    // Joins the element to every neighbour found at its pivots and frees its bodies.
    void createPivots(int poolCount);
    // Holds every body of the element still and kinematic, as build mode has them; a rope's
    // parts also leave the physics world.
    void holdBodies();
    // Drops the run's joints and puts the element back in its built state.
    void restore();

    // The middle sprite's dimensions in pixels; still known once baking has removed the sprite.
    engine::Vec2 middleDimensions() const;

    // The kind its root's tag names; nothing for a big pivot or an unknown tag.
    std::optional<ElementKind> kind() const;
    // Its kind's row in the kind table; nullptr for a big pivot or an unknown tag.
    const ElementKindInfo* traits() const;
    // Three bodies tied by slack distance joints (a rope), rather than one rigid body.
    bool ropeLike() const;
    bool isBigPivot() const;
    // Takes what its kind's row fixes (the break force); again after its root is tagged anew.
    void takeKindTraits();

    void onJointBroken(engine::ComponentId joint) override;
    static void describe(engine::TypeBuilder<Construction>& t);

    // True when this element comes before other in geometry order: by begin point, then end
    // point (x before y), then kind. Placed elements never share both points, so the order
    // is total over a bridge and knows nothing of the order they were drawn in.
    bool before(const Construction& other) const;

  protected:
    void onCreated() override;

  private:
    float thickness() const;   // H: the middle sprite's height in pixels
    float pixelScale() const;  // P, read from the scene's toolkit camera each time
    void playOne(const std::vector<std::string>& clips);
    void joinAt(engine::Vec2 point, bool beginSide, const std::vector<engine::ComponentId>& found);
    engine::RigidBody2D* bodyOf(const engine::ObjectRef& obj) const;
    engine::GameObject* child(const char* name) const;
    std::vector<engine::CircleCollider2D*> pivotCircles() const;

    engine::Ref<engine::ToolkitCamera> camera_;  // found once at creation
    // What the middle sprite was last given: the baked sprite's handle reads as absent, but the
    // colliders of every later restore still need its size.
    engine::Vec2 middleDimensions_;
    // A rope's parts as drawn, in the rope's frame, taken when a run starts: putting them back
    // in local terms gives the same bits, which going through the rotated parent does not.
    struct LocalPose {
        engine::Vec3 position;
        engine::Quat rotation;
        bool kept = false;
    };
    LocalPose drawnBegin_, drawnEnd_, drawnMiddle_;
};
