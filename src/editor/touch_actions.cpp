/*
 * Turns pointer, touch and wheel input into drawing and removing bridge elements and moving the
 * camera, and drives the run's verdict and the editor's feedback. Each frame onUpdate handles the
 * gesture first, then undo and redo, then the run watch. A gesture runs from touchDown through
 * touchMoved to release and touchUp, sharing mDowm, the pivot it snapped to and the element being
 * drawn; touchUp clears these for the next press. Changes to the bridge are reported to edits_,
 * and camera moves end in clampToBounds.
 */
#include "editor/touch_actions.h"

#include <cmath>

#include "constructions/construction.h"
#include "constructions/pool.h"
#include "constructions/utils.h"
#include "editor/view_bounds.h"
#include "level/global_vars.h"
#include "level/level.h"
#include "level/smooth_follow.h"
#include "platform/camera/camera.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics3d/physics3d.h"
#include "shared/gui_events.h"

using engine::GameObject;
using engine::Vec3;
using Quillmarsh::Utils;

namespace {
// How far the UI ray looks for on-screen controls, world units.
constexpr float kControlReach = 50;
// A one-finger drag moves the camera only beyond this distance from the press point.
constexpr double kPanDeadZone = 0.1;
// Zoom factor per mouse-wheel notch.
constexpr float kWheelStep = 1.1f;
}  // namespace

void TouchActions::describe(engine::TypeBuilder<TouchActions>& t) {
    t.field("level", &TouchActions::level);
    t.field("constrsLimit", &TouchActions::constrsLimit);
    t.field("left", &TouchActions::left);
    t.field("top", &TouchActions::top);
    t.field("right", &TouchActions::right);
    t.field("bottom", &TouchActions::bottom);
    t.field("gridSize", &TouchActions::gridSize);
    t.field("touchRadius", &TouchActions::touchRadius);
    t.field("stepPerSecond", &TouchActions::stepPerSecond);
    t.field("minScale", &TouchActions::minScale);
    t.field("maxScale", &TouchActions::maxScale);
    t.field("removeRadius", &TouchActions::removeRadius);
    t.op("Undo", &TouchActions::Undo);
    t.op("Redo", &TouchActions::Redo);
    t.field("mouse", &TouchActions::mouse);
    t.field("lastDistance", &TouchActions::lastDistance);
    t.op("Clear", &TouchActions::Clear);
    t.op("FrameLevel", &TouchActions::FrameLevel);
}

// The bounds are applied after framing, and only if frame() reports success; otherwise the view is
// left as it was.
void TouchActions::FrameLevel() {
    auto* framing = gameObject().getComponent<CameraZoom>();
    if (!framing) {
        error("no CameraZoom beside the level camera; the view is not framed");
        return;
    }
    if (framing->frame()) {
        clampToBounds();
    }
}

void TouchActions::onCreated() {
    if (GameObject* scripts = world().find("Scripts")) {
        globalVars = engine::Ref<GlobalVars>(scripts->getComponent<GlobalVars>());
        pool = engine::Ref<Pool>(scripts->getComponent<Pool>());
    }
    // Emptied first so that a second call would not list a pivot twice. The list is taken once
    // here, and both the snapping in nearPivot and the fall test in the run watch use it.
    bigPivots.clear();
    for (GameObject* o : world().findAllWithTag("BigPivot")) {
        bigPivots.push_back(o->ref());
    }
}

void TouchActions::onStart() {
    feedback_.find(world());
    road_ = findRoad(world());
    const std::string complete(GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
    // This is how a reached finish gets to the run watch, which then reports no failure until it
    // is restarted.
    engine().events().addListener(
        complete, engine::listener(*this, "runCompleted", [this] { runWatch_.completed(); }));
}

const engine::Input* TouchActions::input() const {
    const auto* system = engine().system<engine::InputSystem>();
    return system ? &system->input() : nullptr;
}

engine::Camera* TouchActions::ownCamera() const {
    return gameObject().getComponent<engine::Camera>();
}

engine::ToolkitCamera* TouchActions::ownToolkitCamera() const {
    return gameObject().getComponent<engine::ToolkitCamera>();
}

// A ref can still resolve while its object is being destroyed, so destroying() is checked as well
// as the ref itself.
bool TouchActions::drawing() const {
    const GameObject* o = construction.get();
    const Construction* c = cOptions.get();
    return o && !o->destroying() && c && !c->destroying();
}

// Hands the current gridSize to the bridge on every access, so a changed field takes effect at the
// next use. Null without a pool.
Bridge* TouchActions::bridge() const {
    Pool* p = pool.get();
    if (p) {
        p->bridge().gridSize = gridSize;
    }
    return p ? &p->bridge() : nullptr;
}

void TouchActions::onUpdate() {
    // Drawn once every component has started, so the level's allowances are in place.
    if (!restored_) {
        // Set before the test, so opening the edits is attempted in the first update and not
        // again.
        restored_ = true;
        if (Bridge* b = bridge(); b && level && globalVars) {
            edits_.open(engine().store(), level->levelNumber, *b,
                        [this](const std::string& problem) { error(problem); });
        }
    }
    watchScreen();
    gesture();
    if (const engine::Input* in = input(); in && in->undoPressed()) {
        Undo();
    }
    if (const engine::Input* in = input(); in && in->redoPressed()) {
        Redo();
    }
    const auto dt = static_cast<float>(engine().deltaTime());
    const Level* l = level.get();
    const bool running = globalVars && globalVars->levelStart;
    const std::optional<ElementKind> tool = buildKind();
    feedback_.toolChosen(tool, l && tool ? l->allowance(*tool) : std::nullopt, !running);
    // Game time: a slow replay takes as long as the run it replays.
    runWatch_.watch(world(), l, bottom, bigPivots, running, dt * float(engine().timeScale()),
                    feedback_);
    feedback_.update(tool, l, dt);
    // What Undo and Redo would do now: nothing in a run or while an element is drawn.
    const bool editing = !running && !drawing();
    feedback_.history(editing && undoDepth() > 0, editing && redoDepth() > 0);
}

// The order matters: a pending release comes before a new press, movement after the press, and the
// release of a one-frame tap last.
void TouchActions::gesture() {
    const engine::Input* in = input();
    if (!in) {
        return;
    }
    // A count of exactly one leaves zoom as it is, so lifting one finger of a pinch does not turn
    // the other into a drag or a pan.
    if (in->touchCount() > 1) {
        zoom = true;
    } else if (in->touchCount() == 0) {
        zoom = false;
    }
    const bool pressed = in->pointerDown();
    // A release and a new press in one frame: the old gesture completes first, or its element
    // would stay drawn, never built nor removable.
    if (pressed && in->pointerUp() && mDowm) {
        // The pointer is already held again by the new press; the flag keeps touchUp from taking
        // that as the old gesture still going on and skipping its element.
        endingBeforePress_ = true;
        release();
        endingBeforePress_ = false;
    }
    if (pressed) {
        engine().log().debug("mDown");
        const std::optional<ElementKind> kind = buildKind();
        // Has to come before touchDown, which passes constrsLimit on to the element it starts.
        if (const Level* l = level.get(); l && kind) {
            constrsLimit = l->allowance(*kind).value_or(constrsLimit);
        }
        touchDown();
    } else if (in->pointerUp() && mDowm) {
        release();
    }
    // Runs in the press frame too, so endPos is current before a one-frame tap is released below.
    // In an ordinary release frame mDowm is already false, and the element ends at the endPos of
    // the frame before.
    if (mDowm) {
        touchMoved();
    }
    if (in->wheel() != 0) {
        wheelZoom(in->wheel());
    }
    // A tap that went down and up within this one frame still gets its release, or the
    // gesture would hang on until the next press.
    if (pressed && in->pointerUp() && !in->pointerHeld() && mDowm) {
        release();
    }
}

void TouchActions::runRestarted() {
    runWatch_.restart(feedback_);
}

void TouchActions::release() {
    engine().log().debug("mUp");
    mDowm = false;
    touchUp();
}

// Casts a ray from the menu's own camera, not the level's, against the "GUI" layer. Without that
// camera, physics or input it answers false, and the press goes to the level.
bool TouchActions::overControl() const {
    const GameObject* menu = world().find("GameMenu");
    const engine::Camera* camera = menu ? menu->getComponent<engine::Camera>() : nullptr;
    auto* physics = engine().system<engine::Physics3D>();
    const engine::Input* in = input();
    if (!camera || !physics || !in) {
        return false;
    }
    const engine::Ray ray = camera->screenPointToRay(in->pointerPosition());
    return !physics->raycastAll(ray.origin, ray.direction, kControlReach, "GUI").empty();
}

void TouchActions::touchDown() {
    // Returning before mDowm is set drops the whole gesture: neither movement nor release will act
    // on a press that began on a control.
    if (overControl()) {
        return;
    }
    mDowm = true;
    const engine::Input* in = input();
    const engine::Camera* camera = ownCamera();
    // mDowm stays set for a two-finger press, so that touchMoved can pinch, but no element is
    // started.
    if (in->touchCount() == 2 || !camera) {
        return;
    }
    beginPos = camera->screenToWorldPoint(in->pointerPosition());
    if (globalVars && !removing()) {
        startElement();
    }
}

void TouchActions::touchMoved() {
    if (zoom) {
        pinchZoom();
        return;
    }
    const engine::Camera* camera = ownCamera();
    if (!camera) {
        return;
    }
    // The raw point is kept beside the snapped one: panning follows the pointer exactly, while
    // elements end on the grid.
    endPosCam = camera->screenToWorldPoint(input()->pointerPosition());
    endPos = Utils::roundToGrid(endPosCam, gridSize);
    if (drawing() && globalVars && !removing()) {
        dragElement();
        return;
    }
    pan();
}

void TouchActions::pinchZoom() {
    const engine::Input* in = input();
    engine::ToolkitCamera* tk = ownToolkitCamera();
    if (in->touchCount() != 2 || drawing() || !tk) {
        return;
    }
    // Marks the gesture as a camera move, so that removeTapped does not delete anything when the
    // fingers lift.
    moveCamera = true;
    const engine::Input::Touch& t0 = in->touch(0);
    const engine::Input::Touch& t1 = in->touch(1);
    const float current = (t1.position - t0.position).length();
    // Subtracting each finger's delta gives last frame's spacing. Going from 190 to 200 with
    // stepPerSecond 5 and dt 0.02 adds 10 * 5 * 0.02 / 50 = 0.02 to the zoom.
    const float previous = ((t1.position - t1.delta) - (t0.position - t0.delta)).length();
    const auto dt = static_cast<float>(engine().deltaTime());
    tk->zoomFactor = tk->zoomFactor + (current - previous) * stepPerSecond * dt / 50;
    tk->zoomFactor = clampLowFirst(tk->zoomFactor, minScale, maxScale);
    clampToBounds();
}

void TouchActions::wheelZoom(float notches) {
    engine::ToolkitCamera* tk = ownToolkitCamera();
    const engine::Camera* camera = ownCamera();
    // A NaN or infinite notch count would spread through the zoom factor into the camera's
    // position.
    if (drawing() || !tk || !camera || !std::isfinite(notches)) {
        return;
    }
    // Zoom about the pointer, as a pinch does about the fingers: the point under it stays put.
    const engine::Vec2 at = input()->pointerPosition();
    const engine::Vec3 before = camera->screenToWorldPoint(at);
    // Powers make opposite turns cancel: two notches multiply the zoom by 1.21, and two back
    // divide it by the same, short of the limits.
    tk->zoomFactor =
        clampLowFirst(tk->zoomFactor * std::pow(kWheelStep, notches), minScale, maxScale);
    const engine::Vec3 after = camera->screenToWorldPoint(at);
    GameObject& self = gameObject();
    // If the pointer was over x 4 and is over 3.8 after zooming, the camera moves by 0.2 to bring
    // 4 back under it. The clamp comes last and may shift it again.
    self.setPosition(self.position() + engine::Vec3{before.x - after.x, before.y - after.y, 0});
    clampToBounds();
}

void TouchActions::pan() {
    // A press that snapped to a pivot holds the camera still, element or not.
    if (!samePoint(touchPivotPos, kNoPivot)) {
        return;
    }
    // Written as a negated comparison so that a NaN distance also leaves the camera still.
    if (!(static_cast<double>((beginPos - endPosCam).length()) > kPanDeadZone)) {
        return;
    }
    moveCamera = true;
    GameObject& self = gameObject();
    cameraBeginPos = self.position();
    // beginPos is a fixed world point, while endPosCam is read through the moving camera. Pressed
    // at x 5 and now reading 4, the camera moves by 1 and the pointer reads 5 again, so the dead
    // zone applies anew to the next movement.
    self.setPosition(cameraBeginPos + (beginPos - endPosCam));
    clampToBounds();
}

void TouchActions::clampToBounds() {
    if (const engine::Camera* camera = ownCamera()) {
        keepViewInBounds(gameObject(), *camera, ownToolkitCamera(), left, right, bottom, top,
                         road_ ? &*road_ : nullptr);
    }
}

// lastScreen_ is not updated during a run, so a resize made then is noticed in the first
// build-mode frame after it.
void TouchActions::watchScreen() {
    const engine::Camera* camera = ownCamera();
    if (!camera || !globalVars || globalVars->levelStart) {
        return;
    }
    const engine::Vec2 screen = camera->screenSize();
    if (screen.x != lastScreen_.x || screen.y != lastScreen_.y) {
        lastScreen_ = screen;
        clampToBounds();
    }
}

void TouchActions::touchUp() {
    const bool control = overControl();
    // While the pointer is still held nothing is built or removed, yet the gesture's state below
    // is cleared all the same.
    const bool held = input()->pointerHeld() && !endingBeforePress_;
    if (!held && globalVars) {
        if (!removing()) {
            releaseElement();
        } else {
            removeTapped(control);
        }
    }
    draft_.end();
    construction = {};
    cOptions = {};
    moveCamera = false;
    // A pivot left over from this gesture would make pan hold the camera still in the next one.
    touchPivotPos = kNoPivot;
}

void TouchActions::startElement() {
    // Stored before anything can fail, because pan reads it: a press near a pivot holds the camera
    // even when no element is started.
    touchPivotPos = nearPivot(beginPos);
    if (samePoint(touchPivotPos, kNoPivot)) {
        return;
    }
    const std::optional<ElementKind> kind = buildKind();
    if (!kind) {
        error("GlobalVars.buildType \"" + globalVars->buildType +
              "\" is no element kind; nothing is drawn");
        return;
    }
    Bridge* b = bridge();
    std::string problem;
    // During a run, or without a bridge, problem stays empty and the press is ignored silently; an
    // error is logged only when the draft gives a reason.
    Construction* c = b && !globalVars->levelStart
                          ? draft_.start(*b, *kind, touchPivotPos, constrsLimit, feedback_, problem)
                          : nullptr;
    if (!c) {
        if (!problem.empty()) {
            error(problem + "; nothing is drawn");
        }
        return;  // let the gesture hold
    }
    construction = c->gameObject().ref();
    cOptions = engine::Ref<Construction>(c);
}

// Called from touchMoved once drawing() has confirmed the element, which is why cOptions is used
// without a check.
void TouchActions::dragElement() {
    draft_.drag(*bridge(), *cOptions.get(), touchPivotPos, beginPos, endPos, feedback_);
}

TouchActions::Outcome TouchActions::releaseOutcome() const {
    const Bridge* b = bridge();
    return drawing() && b ? b->outcome(*cOptions.get(), touchPivotPos.xy(), endPos.xy())
                          : Outcome::Nothing;
}

void TouchActions::releaseElement() {
    draft_.end();
    Bridge* b = bridge();
    const std::optional<ElementKind> kind = buildKind();
    // drawing() is tested before the draft's release, which needs a live element. Only the outcome
    // Keep counts as an edit; others leave edits_ untouched.
    if (b && kind && drawing() &&
        draft_.release(*b, *cOptions.get(), *kind, touchPivotPos, endPos, feedback_) ==
            Outcome::Keep) {
        edits_.changed(*b);
    }
    construction = {};
    cOptions = {};
}

void TouchActions::removeTapped(bool overControl) {
    const engine::Camera* camera = engine::mainCamera(world());
    // Null during a run, so taps then remove nothing.
    Bridge* b = editable();
    // removeAt changes the bridge, so it stands last, after every condition that can rule the tap
    // out: lifted over a control, or part of a pan or pinch.
    if (!overControl && !moveCamera && camera && b &&
        b->removeAt(camera->screenToWorldPoint(input()->pointerPosition()).xy())) {
        edits_.changed(*b);
    }
}

Bridge* TouchActions::editable() const {
    return globalVars && !globalVars->levelStart ? bridge() : nullptr;
}

std::optional<ElementKind> TouchActions::buildKind() const {
    return globalVars ? parseElementKind(globalVars->buildType) : std::nullopt;
}

// Any kind that cannot be placed acts as the removal tool. An unknown buildType gives false and
// takes the building path, where startElement reports it.
bool TouchActions::removing() const {
    const std::optional<ElementKind> kind = buildKind();
    return kind && !elementKindInfo(*kind).placeable();
}

// Returns kNoPivot when there is no bridge or no pivot within touchRadius; callers compare against
// it with samePoint.
Vec3 TouchActions::nearPivot(Vec3 touchPos) const {
    const Bridge* b = bridge();
    const std::optional<Vec3> at =
        b ? b->pivotNear(bigPivots, touchPos, touchRadius, gridSize) : std::nullopt;
    return at ? *at : kNoPivot;
}
