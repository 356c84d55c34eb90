#pragma once
// The building editor's input controller, on the level camera's object. Each
// frame it reads the pointer and the touches and turns a gesture that is not
// on an on-screen control into drawing an element from a pivot, removing a
// placed element, a one-finger pan or a two-finger pinch zoom; the camera
// never leaves the rectangle of the four bound markers.

#include <optional>
#include <string>
#include <vector>

#include "constructions/bridge.h"
#include "constructions/commit_element.h"
#include "constructions/element_kind.h"
#include "constructions/report_once.h"
#include "editor/design.h"
#include "editor/design_store.h"
#include "editor/editor_feedback.h"
#include "editor/element_draft.h"
#include "editor/run_watch.h"
#include "editor/view_bounds.h"
#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

class Construction;
class GlobalVars;
class Level;
class Pool;
namespace engine {
class Camera;
class Input;
class ToolkitCamera;
}  // namespace engine

class TouchActions : public engine::Component {
  public:
    // Where touchPivotPos rests when no pivot was touched.
    static constexpr engine::Vec3 kNoPivot{0, 0, -100};

    engine::Ref<Level> level;
    int constrsLimit = 0;    // allowance of the current kind, taken at each press
    engine::ObjectRef left;  // only x of left and right, y of bottom and top count
    engine::ObjectRef top;
    engine::ObjectRef right;
    engine::ObjectRef bottom;
    float gridSize = 1;
    float touchRadius = 0.5f;  // world units
    float stepPerSecond = 0;   // pinch zoom speed
    float minScale = 0;        // zoom factor limits of pinch zoom
    float maxScale = 0;
    engine::Ref<GlobalVars> globalVars;
    std::vector<engine::ObjectRef> bigPivots;
    engine::Vec3 touchPivotPos = kNoPivot;
    engine::Vec3 cameraBeginPos;
    engine::Ref<Pool> pool;
    engine::Vec3 beginPos;   // world point under the pointer at the press
    engine::Vec3 endPos;     // latest world point under the pointer, on the grid
    engine::Vec3 endPosCam;  // the same, not rounded
    engine::ObjectRef construction;
    engine::Ref<Construction> cOptions;
    bool mDowm = false;
    bool zoom = false;
    bool moveCamera = false;
    // Scene settings kept for the level files; nothing reads them.
    float removeRadius = 0.25f;
    bool mouse = true;
    float lastDistance = 0;

    // What letting go now would do with the element being drawn. The release acts on it and the
    // drag shows it, so what the player sees is what the release does.
    using Outcome = CommitOutcome;
    Outcome releaseOutcome() const;

    // The "Clear button": in build mode every placed element goes at once and each gives its
    // allowance back.
    void Clear() { edits_.clear(editable()); }

    // The "Undo button" and Ctrl+Z in build mode: takes back the last placement or removal (a
    // Clear counts as one), as far back as this scene's edits go; the allowances follow. Redo
    // (the "Redo button", Ctrl+Shift+Z, Ctrl+Y) does it again; a new edit drops what could be
    // redone.
    void Undo() { edits_.step(drawing() ? nullptr : editable(), &Bridge::undo); }
    void Redo() { edits_.step(drawing() ? nullptr : editable(), &Bridge::redo); }
    // The "Frame button": the opening view again (CameraZoom beside this), held inside the
    // bounds, as a player who has lost the level by pinching and panning wants it.
    void FrameLevel();

    // Edits that can be taken back and done again.
    size_t undoDepth() const { return bridge() ? bridge()->undoDepth() : 0; }
    size_t redoDepth() const { return bridge() ? bridge()->redoDepth() : 0; }

    // The placed elements in key order, as the store keeps them.
    std::vector<DesignStroke> design() const {
        return bridge() ? bridge()->strokes() : std::vector<DesignStroke>{};
    }
    // When a run counts as failed (and "Try again" shows): RunWatch.
    static constexpr float kFallDepth = RunWatch::kFallDepth;
    static constexpr float kRunTimeLimit = RunWatch::kRunTimeLimit;
    // A run started again without going through build mode (the slow replay): its clock and
    // "Try again" start over.
    void runRestarted();
    // The level controls' hints and tool buttons, for the tests.
    const EditorFeedback& feedback() const { return feedback_; }

    // The fields a level scene sets.
    static void describe(engine::TypeBuilder<TouchActions>& t);

  protected:
    void onCreated() override;
    void onStart() override;
    void onUpdate() override;

  private:
    // The pointer's part of the frame step: presses, moves, releases and the wheel.
    void gesture();
    // The press, move and release steps of a gesture; only the frame step calls them.
    void touchDown();
    void touchMoved();
    void touchUp();
    // The grid point of the first pivot within touchRadius of touchPos, or kNoPivot.
    engine::Vec3 nearPivot(engine::Vec3 touchPos) const;

    void startElement();
    void dragElement();
    void releaseElement();
    void removeTapped(bool overControl);
    void pinchZoom();
    // The desktop's pinch: the mouse wheel zooms by notches about the pointer.
    void wheelZoom(float notches);
    void pan();
    // Keeps what the camera shows inside the bound markers: zooms in when the view is larger
    // than they are (whatever the zoom limits say), then moves the camera back inside. On a
    // screen narrower than 4:3 only the band the level shows in counts (bars cover the rest).
    void clampToBounds();
    // In build mode: the view kept inside the bounds when the screen changes (a rotation, a
    // resized window) as after a pan or a pinch.
    void watchScreen();
    void release();
    // The pool's bridge, on this editor's grid; nullptr without a pool.
    Bridge* bridge() const;
    // The bridge in build mode, which may be edited; nullptr in a run.
    Bridge* editable() const;

    bool overControl() const;
    bool drawing() const;
    const engine::Input* input() const;
    engine::Camera* ownCamera() const;
    engine::ToolkitCamera* ownToolkitCamera() const;
    // The kind the game state names for the next gesture; nothing for an unknown word.
    std::optional<ElementKind> buildKind() const;
    bool removing() const;

    void error(const std::string& problem) { report_.error(*this, "TouchActions", problem); }

    ElementDraft draft_;
    EditorFeedback feedback_;
    bool restored_ = false;
    DesignEdits edits_;
    // From the spawn to the flag, once both are found at start; pans and zooms keep it in view.
    std::optional<Road> road_;
    engine::Vec2 lastScreen_;  // the screen size the view was last kept inside the bounds for
    // The gesture that ends in a frame where the next one begins: its release acts though the
    // pointer is held again by then.
    bool endingBeforePress_ = false;
    RunWatch runWatch_;
    ReportOnce report_;
};
