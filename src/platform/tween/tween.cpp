#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace engine {

namespace {

// Penner's overshoot for the back curves (about 10%).
constexpr double kBackOvershoot = 1.70158;

// Negative, NaN or infinite times would poison positions; they all mean "at once".
double sanitizeSeconds(double s) {
    return std::isfinite(s) && s > 0 ? s : 0.0;
}

// The world vector v as seen in frame's local space (the space its children live in): rotation
// and scale undone, no translation. A null frame is the world.
Vec3 intoLocalSpaceOf(const GameObject* frame, Vec3 v) {
    if (!frame) {
        return v;
    }
    v = intoLocalSpaceOf(frame->parent(), v);
    return Vec3::divide(frame->localRotation().inverse() * v, frame->localScale());
}

}  // namespace

float ease(Ease e, float t) {
    // Written as !(t > 0) so that NaN reads as the start too.
    if (!(t > 0)) {
        return 0.0f;
    }
    if (t >= 1) {
        return 1.0f;
    }
    double x = t;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::EaseInOutExpo:
            return float(x < 0.5 ? std::exp2(20 * x - 10) / 2 : (2 - std::exp2(-20 * x + 10)) / 2);
        case Ease::EaseOutBack: {
            double u = x - 1;
            return float(u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1);
        }
        case Ease::EaseInBack:
            return float(x * x * ((kBackOvershoot + 1) * x - kBackOvershoot));
    }
    return t;
}

bool parseEase(std::string_view name, Ease& out) {
    static constexpr std::pair<std::string_view, Ease> kNames[] = {
        {"linear", Ease::Linear},
        {"easeInOutExpo", Ease::EaseInOutExpo},
        {"easeOutBack", Ease::EaseOutBack},
        {"easeInBack", Ease::EaseInBack},
    };
    for (const auto& [text, e] : kNames) {
        if (name == text) {
            out = e;
            return true;
        }
    }
    return false;
}

bool parseLoopType(std::string_view name, LoopType& out) {
    if (name == "none") {
        out = LoopType::None;
        return true;
    }
    return false;
}

TweenId Tweens::moveBy(ObjectRef obj, Vec3 amount, TweenParams params, Space space) {
    return add(Kind::MoveBy, obj, amount, params, space);
}

TweenId Tweens::moveTo(ObjectRef obj, Vec3 worldPosition, TweenParams params) {
    return add(Kind::MoveTo, obj, worldPosition, params, Space::World);
}

TweenId Tweens::scaleTo(ObjectRef obj, Vec3 localScale, TweenParams params) {
    return add(Kind::ScaleTo, obj, localScale, params, Space::Self);
}

TweenId Tweens::add(Kind kind, ObjectRef obj, Vec3 value, const TweenParams& params, Space space) {
    Tween tw;
    tw.id = nextId_++;
    tw.kind = kind;
    tw.obj = obj;
    tw.value = value;
    tw.space = space;
    tw.ease = params.ease;
    tw.delayLeft = sanitizeSeconds(params.delay);
    tw.duration = sanitizeSeconds(params.duration);
    tweens_.push_back(tw);
    return {tw.id};
}

void Tweens::advance(double dt) {
    dt = sanitizeSeconds(dt);
    advancing_ = true;
    // Index walk over the tweens that existed when the pass began: any added meanwhile wait for
    // the next frame, and a reallocation cannot pull the vector from under the loop.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
        if (tweens_[i].done) {
            continue;
        }
        GameObject* obj = tweens_[i].obj.get();
        if (!obj) {
            tweens_[i].done = true;  // destroyed: end without touching anything
            continue;
        }
        step(tweens_[i], *obj, dt);  // step runs no game code, so the reference holds
    }
    advancing_ = false;
    std::erase_if(states_, [](const auto& entry) {
        const auto& [world, index, generation] = entry.first;
        return ObjectRef(world, ObjectId{index, generation}).get() == nullptr;
    });
    sweep();
}

void Tweens::step(Tween& tw, GameObject& obj, double dt) {
    if (!tw.begun) {
        tw.delayLeft -= dt;
        if (tw.delayLeft > 0) {
            return;
        }
        // The part of this frame after the delay counts towards the run.
        dt = -tw.delayLeft;
        tw.delayLeft = 0;
        tw.begun = true;
        // The start is read now, not at creation: something may have moved the object meanwhile.
        switch (tw.kind) {
            case Kind::MoveTo:
                tw.start = obj.position();
                break;
            case Kind::ScaleTo:
                tw.start = obj.localScale();
                break;
            case Kind::MoveBy: {
                Vec3 world = tw.space == Space::Self ? obj.rotation() * tw.value : tw.value;
                Vec3 local = intoLocalSpaceOf(obj.parent(), world);
                tw.localAmount = {local.x, local.y, local.z};
                stateFor(obj).movers.push_back({tw.id, {}});
                break;
            }
        }
    }
    tw.elapsed += dt;
    bool finished = tw.elapsed >= tw.duration;
    float e = finished ? 1.0f : ease(tw.ease, float(tw.elapsed / tw.duration));
    switch (tw.kind) {
        case Kind::MoveTo:
            obj.setPosition(finished ? tw.value : tw.start + (tw.value - tw.start) * e);
            break;
        case Kind::ScaleTo:
            obj.setLocalScale(finished ? tw.value : tw.start + (tw.value - tw.start) * e);
            break;
        case Kind::MoveBy:
            stepMoveBy(tw, obj, e, finished);
            break;
    }
    tw.done = finished;
}

void Tweens::stepMoveBy(Tween& tw, GameObject& obj, float eased, bool finished) {
    MoveState& s = stateFor(obj);
    Vec3 now = obj.localPosition();
    if (now != s.written) {
        // Moved by something else: keep that move as the new base, and keep what the running
        // move-bys have already applied so they carry on from here instead of jumping.
        s.base = now;
        s.settled = {};
        for (const Mover& m : s.movers) {
            s.settled.x -= m.applied.x;
            s.settled.y -= m.applied.y;
            s.settled.z -= m.applied.z;
        }
    }
    auto mover = std::find_if(s.movers.begin(), s.movers.end(),
                              [&](const Mover& m) { return m.tween == tw.id; });
    if (finished) {
        // The whole amount, not the sum of per-frame steps: this is what makes an inverse exact.
        s.settled.x += tw.localAmount.x;
        s.settled.y += tw.localAmount.y;
        s.settled.z += tw.localAmount.z;
        if (mover != s.movers.end()) {
            s.movers.erase(mover);
        }
    } else {
        Offset share{tw.localAmount.x * eased, tw.localAmount.y * eased, tw.localAmount.z * eased};
        if (mover != s.movers.end()) {
            mover->applied = share;
        } else {
            s.movers.push_back({tw.id, share});
        }
    }
    Offset total = s.settled;
    for (const Mover& m : s.movers) {
        total.x += m.applied.x;
        total.y += m.applied.y;
        total.z += m.applied.z;
    }
    Vec3 p{float(double(s.base.x) + total.x), float(double(s.base.y) + total.y),
           float(double(s.base.z) + total.z)};
    obj.setLocalPosition(p);
    s.written = p;
}

Tweens::ObjectKey Tweens::keyOf(const ObjectRef& obj) {
    return {obj.world(), obj.id().index, obj.id().generation};
}

Tweens::MoveState& Tweens::stateFor(GameObject& obj) {
    auto [it, added] = states_.try_emplace(keyOf(obj.ref()));
    if (added) {
        it->second.base = obj.localPosition();
        it->second.written = it->second.base;
    }
    return it->second;
}

void Tweens::settle(Tween& tw) {
    if (tw.done) {
        return;
    }
    tw.done = true;
    if (tw.kind != Kind::MoveBy || !tw.begun) {
        return;
    }
    // What a stopped move-by has applied stays applied.
    auto it = states_.find(keyOf(tw.obj));
    if (it == states_.end()) {
        return;
    }
    MoveState& s = it->second;
    auto mover = std::find_if(s.movers.begin(), s.movers.end(),
                              [&](const Mover& m) { return m.tween == tw.id; });
    if (mover != s.movers.end()) {
        s.settled.x += mover->applied.x;
        s.settled.y += mover->applied.y;
        s.settled.z += mover->applied.z;
        s.movers.erase(mover);
    }
}

void Tweens::sweep() {
    if (!advancing_) {
        std::erase_if(tweens_, [](const Tween& tw) { return tw.done; });
    }
}

void Tweens::stop(TweenId id) {
    for (Tween& tw : tweens_) {
        if (tw.id == id.value) {
            settle(tw);
        }
    }
    sweep();
}

void Tweens::stopAll(ObjectRef obj) {
    for (Tween& tw : tweens_) {
        if (tw.obj == obj) {
            settle(tw);
        }
    }
    sweep();
}

void Tweens::clear() {
    // Settled like stop(): the move bases stay, so a later inverse move-by is still exact.
    for (Tween& tw : tweens_) {
        settle(tw);
    }
    sweep();
}

size_t Tweens::count() const {
    return size_t(
        std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& tw) { return !tw.done; }));
}

bool Tweens::running(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& tw) { return tw.id == id.value && !tw.done; });
}

bool Tweens::running(ObjectRef obj) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& tw) { return tw.obj == obj && !tw.done; });
}

}  // namespace engine
