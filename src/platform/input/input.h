#pragma once
// One model for mouse and touch. Game code reads this frame's state:
//
//   const engine::Input& in = engine().system<engine::InputSystem>()->input();
//   if (in.pointerDown()) startDrawingAt(in.pointerPosition());
//
// Positions are pixels with the origin at the bottom-left of the window, x right and y up, so
// they map onto world coordinates without a flip. The pointer is the primary (left) mouse
// button, or on a touch screen the first finger: it goes down when a finger lands while no
// other finger is down, follows that finger, and goes up when it lifts. Fingers that land
// later (a pinch) are touches only, and lifting the first finger of a pinch does not hand the
// pointer to the second, so a zoom never turns into drawing.
//
// Backends derive from InputSystem: they report what happened as it happens, and beginFrame
// (step 1 of the frame) turns all of it into the frame's state.

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/engine.h"

namespace engine {

// The state of one frame: stays the same from beginFrame to the next beginFrame.
class Input {
  public:
    struct Touch {
        int id = 0;     // stable while the finger is down; never reused within a run
        Vec2 position;  // pixels
        Vec2 delta;     // pixels moved since the previous frame (since landing, if new)
    };

    // True when the pointer went down since the previous frame, even if it is up again (a tap).
    bool pointerDown() const { return down_; }
    // True when the pointer went up since the previous frame, even if it went down again.
    bool pointerUp() const { return up_; }
    // True while the pointer is down.
    bool pointerHeld() const { return held_; }
    // Where the pointer is (pixels); it stays where it was last seen after going up.
    Vec2 pointerPosition() const { return pointer_; }
    // Fingers down now, in the order they landed; a finger that landed and lifted within one
    // frame is not among them.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Finger i, for i in [0, touchCount()); the reference lasts until the next frame.
    const Touch& touch(int i) const;
    // The window's size in pixels.
    Vec2 screenSize() const { return screen_; }
    // True when the back key (Escape, or the phone's back button) went down since the previous
    // frame.
    bool backPressed() const { return back_; }
    // True when the undo keys (Ctrl+Z, Cmd+Z) or the redo keys (Ctrl+Shift+Z, Ctrl+Y) went down
    // since the previous frame.
    bool undoPressed() const { return undo_; }
    bool redoPressed() const { return redo_; }
    // Mouse-wheel notches turned since the previous frame, at the pointer: positive away from
    // the user (zoom in), negative towards; 0 without a wheel.
    float wheel() const { return wheel_; }

  private:
    friend class InputSystem;
    bool down_ = false;
    bool up_ = false;
    bool held_ = false;
    bool back_ = false;
    bool undo_ = false;
    bool redo_ = false;
    float wheel_ = 0;
    Vec2 pointer_;
    Vec2 screen_;
    std::vector<Touch> touches_;
};

// The frame's input, found by game code with engine.system<InputSystem>(). Backends derive
// from it and report raw pointer and finger events through the protected calls.
class InputSystem : public EngineSystem {
  public:
    // This frame's state; the reference lives as long as the system. While the pointer is
    // held (below) it shows no press, release, touch, wheel turn or back key.
    const Input& input() const { return held_ ? blank_ : input_; }
    // A full-screen layer over the game (an advertisement) holds the pointer while it shows, so
    // nothing under it takes a click or a gesture; it reads the frame through heldInput().
    void holdPointer(bool held) { held_ = held; }
    bool holdingPointer() const { return held_; }
    const Input& heldInput() const { return input_; }
    // Step 1 of the frame: same as advance().
    void beginFrame(Engine&) final { advance(); }
    // Turns everything reported since the last call into this frame's state (tests and tools
    // that run without an engine call it directly).
    void advance();

  protected:
    // A finger as the backend numbers it: a device and a finger on that device.
    struct FingerKey {
        int64_t device = 0;
        int64_t finger = 0;
        friend bool operator==(FingerKey, FingerKey) = default;
    };

    InputSystem() = default;
    // Called first in advance(): a backend that produces events per frame reports them here.
    virtual void gatherFrame() {}

    // The window's size in pixels, published from the next frame on.
    void setScreenSize(Vec2 pixels) { screen_ = pixels; }
    Vec2 currentScreenSize() const { return screen_; }
    // Where the pointer is now, before the frame is published (pixels).
    Vec2 currentPointer() const { return pointer_; }

    // The primary mouse button and the mouse's movement, at a position in pixels.
    void mousePress(Vec2 at);
    void mouseRelease(Vec2 at);
    void mouseMove(Vec2 to);
    // A finger landing, moving and lifting, at a position in pixels; unknown fingers are ignored
    // by move and lift, and a finger that lands twice just moves.
    void fingerDown(FingerKey key, Vec2 at);
    void fingerMove(FingerKey key, Vec2 to);
    void fingerUp(FingerKey key, Vec2 at);
    // Lifts the pointer and every finger (the window lost focus, so their releases may never
    // arrive); the lift is reported as this frame's pointer up.
    void releaseAll();
    // The back key went down.
    void backPress() { wentBack_ = true; }
    // The undo or the redo key combination went down.
    void undoPress() { wentUndo_ = true; }
    void redoPress() { wentRedo_ = true; }
    // The mouse wheel turned by notches (positive away from the user).
    void wheelTurn(float notches) { wheel_ += notches; }

  private:
    enum class Owner { None, Mouse, Finger };
    struct Finger {
        FingerKey key;
        int id = 0;
        Vec2 position;
        Vec2 lastFrame;
    };
    void press(Owner owner, Vec2 at);
    void lift(Vec2 at);
    Finger* find(FingerKey key);

    Input input_;
    Input blank_;  // input_ without its events, for everyone but the holder
    bool held_ = false;
    Vec2 screen_;
    Vec2 pointer_;
    Owner owner_ = Owner::None;
    FingerKey primary_;
    bool wentDown_ = false;
    bool wentUp_ = false;
    bool wentBack_ = false;
    bool wentUndo_ = false;
    bool wentRedo_ = false;
    float wheel_ = 0;
    std::vector<Finger> fingers_;
    int nextFingerId_ = 0;
};

}  // namespace engine
