#pragma once
// Tweens: move-by, move-to and scale-to over game time, with an easing curve,
// a loop type, a delay and a default duration of 1 second. A finished tween
// lands exactly on its target; a move-by followed by its inverse returns the
// object exactly to where it was. Tweens of a destroyed object end quietly.

#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/handles.h"
#include "platform/core/math.h"

namespace engine {

enum class Ease { Linear, EaseInOutExpo, EaseOutBack, EaseInBack };
enum class LoopType { None };
// Along the object's own axes (its rotation) or along the world's.
enum class Space { Self, World };

// The easing curve at t in [0, 1] (clamped): 0 at 0, 1 at 1; the back curves overshoot.
float ease(Ease e, float t);
// Reads the data names "linear", "easeInOutExpo", "easeOutBack", "easeInBack"; false if unknown.
bool parseEase(std::string_view name, Ease& out);
// Reads "none"; false if unknown.
bool parseLoopType(std::string_view name, LoopType& out);

struct TweenParams {
    float duration = 1.0f;  // seconds of game time
    float delay = 0.0f;     // seconds before the tween begins
    Ease ease = Ease::Linear;
    LoopType loop = LoopType::None;
};

struct TweenId {
    uint64_t value = 0;
    friend bool operator==(TweenId, TweenId) = default;
};

class Tweens {
  public:
    // Moves obj by amount, along its own axes (Space::Self) or the world axes.
    TweenId moveBy(ObjectRef obj, Vec3 amount, TweenParams params = {}, Space space = Space::Self);
    // Moves obj to a world position.
    TweenId moveTo(ObjectRef obj, Vec3 worldPosition, TweenParams params = {});
    // Scales obj to a local scale.
    TweenId scaleTo(ObjectRef obj, Vec3 localScale, TweenParams params = {});

    // Advances every tween by dt seconds; called once per frame by the engine.
    void advance(double dt);
    // Ends a tween where it stands.
    void stop(TweenId id);
    // Ends every tween of obj where it stands.
    void stopAll(ObjectRef obj);
    // Ends every tween where it stands.
    void clear();
    // Tweens not yet finished, waiting ones included.
    size_t count() const;
    // Whether that tween, or any tween of obj, is unfinished (waiting ones included).
    bool running(TweenId id) const;
    bool running(ObjectRef obj) const;

  private:
    enum class Kind { MoveBy, MoveTo, ScaleTo };

    // Double precision so that finished relative moves add up exactly.
    struct Offset {
        double x = 0, y = 0, z = 0;
    };

    struct Tween {
        uint64_t id = 0;
        Kind kind = Kind::MoveTo;
        ObjectRef obj;
        Vec3 value;  // move-by amount, move-to world target or scale-to target
        Space space = Space::Self;
        Ease ease = Ease::Linear;
        double delayLeft = 0;
        double duration = 0;
        double elapsed = 0;
        bool begun = false;
        bool done = false;
        Vec3 start;          // move-to world position / scale-to local scale at the beginning
        Offset localAmount;  // move-by amount in the parent's space, fixed at the beginning
    };

    // A running move-by's share of its object's offset, as last written.
    struct Mover {
        uint64_t tween = 0;
        Offset applied;
    };

    // Relative moves of one object: local position = base + settled + the movers' shares.
    struct MoveState {
        Vec3 base;
        Offset settled;
        Vec3 written;  // what the tweens last wrote; anything else means someone moved it
        std::vector<Mover> movers;
    };

    TweenId add(Kind kind, ObjectRef obj, Vec3 value, const TweenParams& params, Space space);
    void step(Tween& tw, GameObject& obj, double dt);
    void stepMoveBy(Tween& tw, GameObject& obj, float eased, bool finished);
    // World, slot index and generation: one object for as long as its world lives.
    using ObjectKey = std::tuple<World*, uint32_t, uint32_t>;
    static ObjectKey keyOf(const ObjectRef& obj);
    MoveState& stateFor(GameObject& obj);
    void settle(Tween& tw);
    void sweep();

    std::vector<Tween> tweens_;
    std::map<ObjectKey, MoveState> states_;
    uint64_t nextId_ = 1;
    bool advancing_ = false;
};

}  // namespace engine
