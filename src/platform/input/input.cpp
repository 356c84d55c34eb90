/*
 * Folds mouse and finger reports into one pointer and a list of touches, then publishes them once
 * per frame. Reports change the pending state at once; advance copies it into input_ and clears
 * the one-shot flags. The owner decides which source may move or lift the pointer, and it returns
 * to None on a lift.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cassert>

namespace engine {

const Input::Touch& Input::touch(int i) const {
    assert(i >= 0 && i < touchCount());
    if (i < 0 || i >= touchCount()) {
        static const Touch none;
        return none;
    }
    return touches_[static_cast<size_t>(i)];
}

void InputSystem::advance() {
    // Runs first, so events a backend gathers here still count for this frame.
    gatherFrame();
    // Down and up are separate flags, so a tap within one frame sets both while held stays false.
    input_.down_ = wentDown_;
    input_.up_ = wentUp_;
    input_.held_ = owner_ != Owner::None;
    input_.back_ = wentBack_;
    input_.undo_ = wentUndo_;
    input_.redo_ = wentRedo_;
    input_.wheel_ = wheel_;
    wheel_ = 0;
    input_.pointer_ = pointer_;
    input_.screen_ = screen_;
    input_.touches_.clear();
    for (Finger& f : fingers_) {
        input_.touches_.push_back({f.id, f.position, f.position - f.lastFrame});
        f.lastFrame = f.position;
    }
    wentDown_ = false;
    wentUp_ = false;
    wentBack_ = false;
    // Rebuilt each frame so that only the pointer position and screen size carry over.
    blank_ = Input{};
    blank_.pointer_ = input_.pointer_;
    blank_.screen_ = input_.screen_;
    wentUndo_ = false;
    wentRedo_ = false;
}

void InputSystem::press(Owner owner, Vec2 at) {
    owner_ = owner;
    pointer_ = at;
    wentDown_ = true;
}

void InputSystem::lift(Vec2 at) {
    owner_ = Owner::None;
    pointer_ = at;
    wentUp_ = true;
}

InputSystem::Finger* InputSystem::find(FingerKey key) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.key == key; });
    return it == fingers_.end() ? nullptr : &*it;
}

// While a finger holds the pointer the mouse cannot take it or move it, and the other way
// round: two sources never fight over one pointer.
void InputSystem::mousePress(Vec2 at) {
    if (owner_ == Owner::None) {
        press(Owner::Mouse, at);
    } else if (owner_ == Owner::Mouse) {
        pointer_ = at;
    }
}

void InputSystem::mouseRelease(Vec2 at) {
    if (owner_ == Owner::Mouse) {
        lift(at);
    } else if (owner_ == Owner::None) {
        pointer_ = at;
    }
}

void InputSystem::mouseMove(Vec2 to) {
    if (owner_ != Owner::Finger) {
        pointer_ = to;
    }
}

void InputSystem::fingerDown(FingerKey key, Vec2 at) {
    if (find(key)) {
        fingerMove(key, at);
        return;
    }
    // Only a finger landing on an empty screen takes the pointer.
    if (owner_ == Owner::None && fingers_.empty()) {
        primary_ = key;
        press(Owner::Finger, at);
    }
    // Position and last-frame position both start at the landing point: landing at x 10 and moving
    // to 14 before the next advance gives a delta of 4.
    fingers_.push_back({key, nextFingerId_++, at, at});
}

void InputSystem::fingerMove(FingerKey key, Vec2 to) {
    Finger* f = find(key);
    if (!f) {
        return;
    }
    f->position = to;
    if (owner_ == Owner::Finger && primary_ == key) {
        pointer_ = to;
    }
}

void InputSystem::fingerUp(FingerKey key, Vec2 at) {
    Finger* f = find(key);
    if (!f) {
        return;
    }
    // The pointer difference is the finger's index; f must not be used after the erase.
    fingers_.erase(fingers_.begin() + (f - fingers_.data()));
    if (owner_ == Owner::Finger && primary_ == key) {
        lift(at);
    }
}

void InputSystem::releaseAll() {
    if (owner_ != Owner::None) {
        // Lifting at the last known position leaves the pointer where it was.
        lift(pointer_);
    }
    fingers_.clear();
}

}  // namespace engine
