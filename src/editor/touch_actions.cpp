#include "editor/touch_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "constructions/commit_element.h"
#include "constructions/construction.h"
#include "constructions/element_kind.h"
#include "constructions/pool.h"
#include "constructions/utils.h"
#include "level/finish.h"
#include "level/global_vars.h"
#include "level/gui_events.h"
#include "level/level.h"
#include "level/vehicle.h"
#include "platform/camera/camera.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"
#include "platform/store/settings_store.h"
#include "platform/toolkit/sprites.h"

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

// lo when v < lo, else hi when v > hi, else v: the low bound wins when the bounds cross.
float clampLowFirst(float v, float lo, float hi) {
    if (v < lo) {
        return lo;
    }
    if (v > hi) {
        return hi;
    }
    return v;
}

Vec3 flat(Vec3 v) {
    return {v.x, v.y, 0};
}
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
}

void TouchActions::onCreated() {
    if (GameObject* scripts = world().find("Scripts")) {
        globalVars = engine::Ref<GlobalVars>(scripts->getComponent<GlobalVars>());
        pool = engine::Ref<Pool>(scripts->getComponent<Pool>());
    }
    bigPivots.clear();
    for (GameObject* o : world().findAllWithTag("BigPivot")) {
        bigPivots.push_back(o->ref());
    }
}

void TouchActions::onStart() {
    feedback_.find(world());
    const std::string complete(GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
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

bool TouchActions::drawing() const {
    const GameObject* o = construction.get();
    const Construction* c = cOptions.get();
    return o && !o->destroying() && c && !c->destroying();
}

Bridge* TouchActions::bridge() const {
    Pool* p = pool.get();
    if (!p) {
        return nullptr;
    }
    p->bridge().gridSize = gridSize;
    return &p->bridge();
}

void TouchActions::onUpdate() {
    // Drawn once every component has started, so the level's allowances are in place.
    if (!restored_) {
        restored_ = true;
        if (Bridge* b = bridge(); b && level && globalVars) {
            designs_.emplace(engine().store(), level->levelNumber,
                             [this](const std::string& problem) { error(problem); });
            designs_->restore(*b);
        }
    }
    watchScreen();
    gesture();
    watchUndoKeys();
    const auto dt = static_cast<float>(engine().deltaTime());
    watchToolChoice();
    watchRun(dt);
    feedback_.update(buildKind(), level.get(), dt);
}

void TouchActions::gesture() {
    const engine::Input* in = input();
    if (!in) {
        return;
    }
    if (in->touchCount() > 1) {
        zoom = true;
    } else if (in->touchCount() == 0) {
        zoom = false;
    }
    const bool pressed = in->pointerDown();
    // A release and a new press in one frame: the old gesture completes first, or its element
    // would stay drawn, never built nor removable.
    if (pressed && in->pointerUp() && mDowm) {
        endingBeforePress_ = true;
        release();
        endingBeforePress_ = false;
    }
    if (pressed) {
        engine().log().debug("mDown");
        if (const Level* l = level.get(); l && globalVars) {
            if (const std::optional<ElementKind> kind = buildKind()) {
                constrsLimit = l->allowance(*kind).value_or(constrsLimit);
            }
        }
        touchDown();
    } else if (in->pointerUp() && mDowm) {
        release();
    }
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

void TouchActions::watchToolChoice() {
    const std::optional<ElementKind> tool = buildKind();
    if (tool == lastTool_) {
        return;
    }
    lastTool_ = tool;
    const Level* l = level.get();
    const std::optional<int> remaining = l && tool ? l->allowance(*tool) : std::nullopt;
    if (remaining && *remaining < 1 && globalVars && !globalVars->levelStart) {
        feedback_.shake(*tool);
        feedback_.show(EditorFeedback::Hint::NoneLeft);
    }
}

void TouchActions::runRestarted() {
    runWatch_.restart();
    if (feedback_.shown() == EditorFeedback::Hint::TryAgain) {
        feedback_.hide(EditorFeedback::Hint::TryAgain);
    }
}

void TouchActions::watchRun(float dt) {
    if (!globalVars || !globalVars->levelStart) {
        runRestarted();
        return;
    }
    // Game time: a slow replay takes as long as the run it replays.
    if (runWatch_.failed(world(), level.get(), bottom, bigPivots,
                         dt * float(engine().timeScale()))) {
        feedback_.show(EditorFeedback::Hint::TryAgain, 0);
    }
}

void TouchActions::release() {
    engine().log().debug("mUp");
    mDowm = false;
    touchUp();
}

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
    if (overControl()) {
        return;
    }
    mDowm = true;
    const engine::Input* in = input();
    const engine::Camera* camera = ownCamera();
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
    moveCamera = true;
    const engine::Input::Touch& t0 = in->touch(0);
    const engine::Input::Touch& t1 = in->touch(1);
    const float current = (t1.position - t0.position).length();
    const float previous = ((t1.position - t1.delta) - (t0.position - t0.delta)).length();
    const auto dt = static_cast<float>(engine().deltaTime());
    tk->zoomFactor = tk->zoomFactor + (current - previous) * stepPerSecond * dt / 50;
    tk->zoomFactor = clampLowFirst(tk->zoomFactor, minScale, maxScale);
    clampToBounds();
}

void TouchActions::wheelZoom(float notches) {
    engine::ToolkitCamera* tk = ownToolkitCamera();
    const engine::Camera* camera = ownCamera();
    if (drawing() || !tk || !camera || !std::isfinite(notches)) {
        return;
    }
    // Zoom about the pointer, as a pinch does about the fingers: the point under it stays put.
    const engine::Vec2 at = input()->pointerPosition();
    const engine::Vec3 before = camera->screenToWorldPoint(at);
    tk->zoomFactor =
        clampLowFirst(tk->zoomFactor * std::pow(kWheelStep, notches), minScale, maxScale);
    const engine::Vec3 after = camera->screenToWorldPoint(at);
    GameObject& self = gameObject();
    self.setPosition(self.position() + engine::Vec3{before.x - after.x, before.y - after.y, 0});
    clampToBounds();
}

void TouchActions::pan() {
    // A press that snapped to a pivot holds the camera still, element or not.
    if (!samePoint(touchPivotPos, kNoPivot)) {
        return;
    }
    if (!(static_cast<double>((beginPos - endPosCam).length()) > kPanDeadZone)) {
        return;
    }
    moveCamera = true;
    GameObject& self = gameObject();
    cameraBeginPos = self.position();
    self.setPosition(cameraBeginPos + (beginPos - endPosCam));
    clampToBounds();
}

void TouchActions::clampToBounds() {
    const engine::Camera* camera = ownCamera();
    if (!camera) {
        return;
    }
    // Half the height the level shows in: all of it, or on a screen narrower than 4:3 the
    // 4:3 band between the letterbox bars.
    auto band = [](const engine::CameraExtents& e) { return std::min(e.yMax, e.xMax * 0.75f); };
    engine::CameraExtents e = camera->visibleExtents();
    engine::ToolkitCamera* tk = ownToolkitCamera();
    if (tk && left && right && bottom && top && e.xMax > 0 && band(e) > 0) {
        const float halfWidth = (right->position().x - left->position().x) / 2;
        const float halfHeight = (top->position().y - bottom->position().y) / 2;
        if (halfWidth > 0 && halfHeight > 0) {
            // The view shrinks in proportion to the zoom factor.
            const float over = std::max(e.xMax / halfWidth, band(e) / halfHeight);
            if (over > 1 && std::isfinite(over) && tk->zoomFactor > 0) {
                tk->zoomFactor *= over;
                e = camera->visibleExtents();
            }
        }
    }
    GameObject& self = gameObject();
    Vec3 p = self.position();
    if (left && right) {
        p.x = clampLowFirst(p.x, left->position().x + e.xMax, right->position().x - e.xMax);
    }
    if (bottom && top) {
        p.y = clampLowFirst(p.y, bottom->position().y + band(e), top->position().y - band(e));
    }
    self.setPosition(p);
}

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
    const bool held = input()->pointerHeld() && !endingBeforePress_;
    if (!held && globalVars) {
        if (!removing()) {
            releaseElement();
        } else {
            removeTapped(control);
        }
    }
    tint_.release();
    construction = {};
    cOptions = {};
    moveCamera = false;
    touchPivotPos = kNoPivot;
}

void TouchActions::startElement() {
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
    if (globalVars->levelStart) {
        return;
    }
    if (constrsLimit < 1) {
        if (elementKindInfo(*kind).placeable()) {
            feedback_.shake(*kind);
            feedback_.show(EditorFeedback::Hint::NoneLeft);
        }
        return;
    }
    Bridge* b = bridge();
    std::string problem;
    Construction* c = b ? b->make(*kind, touchPivotPos, problem) : nullptr;
    if (!c) {
        if (!problem.empty()) {
            error(problem + "; nothing is drawn");
        }
        return;  // let the gesture hold
    }
    construction = c->gameObject().ref();
    cOptions = engine::Ref<Construction>(c);
    tint_.follow(c->gameObject());
}

void TouchActions::dragElement() {
    Construction& c = *cOptions.get();
    Bridge& b = *bridge();
    bool atLongest = false;
    endPos = b.withinReach(touchPivotPos, beginPos, endPos, c.maxLength, atLongest);
    b.shape(c, touchPivotPos, endPos);
    const Outcome outcome = releaseOutcome();
    tint_.show(outcome == Outcome::Keep, atLongest);
    if (outcome == Outcome::Duplicate) {
        feedback_.show(EditorFeedback::Hint::Duplicate, 0);
    } else if (atLongest) {
        feedback_.show(EditorFeedback::Hint::Longest, 0);
    }
}

TouchActions::Outcome TouchActions::releaseOutcome() const {
    const Bridge* b = bridge();
    if (!drawing() || !b) {
        return Outcome::Nothing;
    }
    return b->outcome(*cOptions.get(), touchPivotPos.xy(), endPos.xy());
}

void TouchActions::releaseElement() {
    // Back to its own colours before build bakes them into the batch.
    tint_.release();
    const std::optional<ElementKind> kind = buildKind();
    if (Bridge* b = bridge(); b && kind && drawing()) {
        const Outcome outcome = b->commit(*cOptions.get(), *kind, touchPivotPos.xy(), endPos.xy());
        if (outcome == Outcome::Keep) {
            saveDesign();
        } else if (outcome == Outcome::Duplicate) {
            feedback_.show(EditorFeedback::Hint::Duplicate);
        } else if (outcome == Outcome::ZeroLength) {
            feedback_.show(EditorFeedback::Hint::TooShort);
        }
    }
    construction = {};
    cOptions = {};
}

void TouchActions::removeTapped(bool overControl) {
    if (globalVars->levelStart || overControl || moveCamera) {
        return;
    }
    const engine::Camera* camera = engine::mainCamera(world());
    Bridge* b = bridge();
    if (camera && b && b->removeAt(camera->screenToWorldPoint(input()->pointerPosition()).xy())) {
        saveDesign();
    }
}

bool TouchActions::editable() const {
    return globalVars && !globalVars->levelStart && bridge();
}

void TouchActions::Clear() {
    if (editable() && bridge()->clear()) {
        saveDesign();
    }
}

void TouchActions::Undo() {
    std::string problem;
    if (editable() && !drawing() && bridge()->undo(problem)) {
        saveDesign();
    }
    if (!problem.empty()) {
        error(problem);
    }
}

void TouchActions::Redo() {
    std::string problem;
    if (editable() && !drawing() && bridge()->redo(problem)) {
        saveDesign();
    }
    if (!problem.empty()) {
        error(problem);
    }
}

size_t TouchActions::undoDepth() const {
    const Bridge* b = bridge();
    return b ? b->undoDepth() : 0;
}

size_t TouchActions::redoDepth() const {
    const Bridge* b = bridge();
    return b ? b->redoDepth() : 0;
}

void TouchActions::watchUndoKeys() {
    const engine::Input* in = input();
    if (!in) {
        return;
    }
    if (in->undoPressed()) {
        Undo();
    }
    if (in->redoPressed()) {
        Redo();
    }
}

std::vector<DesignStroke> TouchActions::design() const {
    const Bridge* b = bridge();
    return b ? b->strokes() : std::vector<DesignStroke>{};
}

void TouchActions::saveDesign() {
    if (const Bridge* b = bridge(); b && designs_) {
        designs_->save(*b);
    }
}

std::optional<ElementKind> TouchActions::buildKind() const {
    return globalVars ? parseElementKind(globalVars->buildType) : std::nullopt;
}

bool TouchActions::removing() const {
    return buildKind() == ElementKind::Remove;
}

Vec3 TouchActions::nearPivot(Vec3 touchPos) const {
    const Vec3 t = flat(touchPos);
    auto inRange = [&](Vec3 p) { return (flat(p) - t).length() <= touchRadius; };
    // Big pivots first, in array order; the first in range wins, not the nearest.
    for (const engine::ObjectRef& ref : bigPivots) {
        if (const GameObject* o = ref.get(); o && !o->destroying()) {
            const Vec3 p = o->position();
            if (inRange(p)) {
                return Utils::roundToGrid(p, gridSize);
            }
        }
    }
    // Then the ends of placed elements by key, begin before end.
    if (const Pool* p = pool.get()) {
        for (const engine::ObjectRef& entry : p->constructions) {
            const GameObject* o = entry.get();
            const Construction* c =
                o && !o->destroying() ? o->getComponent<Construction>() : nullptr;
            if (!c) {
                continue;
            }
            const Vec3 b{c->beginPivotPos.x, c->beginPivotPos.y, 0};
            const Vec3 e{c->endPivotPos.x, c->endPivotPos.y, 0};
            if (inRange(b)) {
                return Utils::roundToGrid(b, gridSize);
            }
            if (inRange(e)) {
                return Utils::roundToGrid(e, gridSize);
            }
        }
    }
    return kNoPivot;
}
