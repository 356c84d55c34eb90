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
// The game's value of pi for element angles, as the level data were made with it.
constexpr float kPi = 3.1415927f;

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
        complete, engine::listener(*this, "runCompleted", [this] { runCompleted_ = true; }));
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

void TouchActions::onUpdate() {
    // Drawn once every component has started, so the level's allowances are in place.
    if (!restored_) {
        restored_ = true;
        restoreDesign();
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
    runTime_ = 0;
    runCompleted_ = false;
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
    runTime_ += dt * float(engine().timeScale());
    // A wheel on the finish line counts as done while the finish counts down.
    if (const GameObject* o = world().find("Finish")) {
        if (const Finish* f = o->getComponent<Finish>(); f && f->pending()) {
            runCompleted_ = true;
        }
    }
    if (runCompleted_) {
        return;
    }
    bool fell = false;
    const Level* l = level.get();
    if (const Vehicle* v = l ? l->vehicle() : nullptr; v && bottom) {
        const GameObject& root = v->gameObject();
        const GameObject* torso = root.findChild("Torso");
        const float y = (torso ? torso : &root)->position().y;
        // Well below every anchor the vehicle has left the bridge, long before it meets the
        // pit's floor above the bottom marker.
        float lowestPivot = std::numeric_limits<float>::infinity();
        for (const engine::ObjectRef& ref : bigPivots) {
            if (const GameObject* o = ref.get()) {
                lowestPivot = std::min(lowestPivot, o->position().y);
            }
        }
        fell = y < bottom->position().y ||
               (std::isfinite(lowestPivot) && y < lowestPivot - kFallDepth);
    }
    if (fell || runTime_ > kRunTimeLimit) {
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
        if (*kind != ElementKind::Remove) {
            feedback_.shake(*kind);
            feedback_.show(EditorFeedback::Hint::NoneLeft);
        }
        return;
    }
    Construction* c = makeElement(*kind, touchPivotPos);
    if (!c) {
        return;  // let the gesture hold
    }
    construction = c->gameObject().ref();
    cOptions = engine::Ref<Construction>(c);
    tint_.follow(c->gameObject());
}

Construction* TouchActions::makeElement(ElementKind kind, Vec3 from) {
    const char* path = elementKindInfo(kind).templatePath;
    if (!path) {
        return nullptr;  // removal draws nothing
    }
    auto made = engine().instantiate(path);
    if (!made.ok()) {
        error("element template \"" + std::string(path) + "\" cannot be built (" +
              made.error().message + "); nothing is drawn");
        return nullptr;
    }
    GameObject* o = made->get();
    Construction* c = o ? o->getComponent<Construction>() : nullptr;
    if (!c) {
        // Not an element: leave nothing behind.
        error("element template \"" + std::string(path) +
              "\" has no Construction on its root; nothing is drawn");
        if (o) {
            world().destroy(*o);
        }
        return nullptr;
    }
    o->setPosition({from.x, from.y, static_cast<float>(c->zLevel)});
    return c;
}

void TouchActions::dragElement() {
    Construction& c = *cOptions.get();
    const Vec3 p1 = Utils::roundToGrid(touchPivotPos, gridSize);
    const Vec3 p2 = Utils::roundToGrid(endPos, gridSize);
    const float L = c.maxLength;
    bool atLongest = false;
    // The extent is measured from the press point, the square is centred on the start.
    if (std::abs(beginPos.x - endPos.x) > L || std::abs(beginPos.y - endPos.y) > L) {
        atLongest = true;
        struct Side {
            Vec3 first, second;
            bool used;
        };
        const Side sides[] = {
            {{p1.x - L, p1.y - L, 0}, {p1.x - L, p1.y + L, 0}, p2.x < p1.x},  // left
            {{p1.x - L, p1.y + L, 0}, {p1.x + L, p1.y + L, 0}, p2.y > p1.y},  // top
            {{p1.x + L, p1.y + L, 0}, {p1.x + L, p1.y - L, 0}, p2.x > p1.x},  // right
            {{p1.x - L, p1.y - L, 0}, {p1.x + L, p1.y - L, 0}, p2.y < p1.y},  // bottom
        };
        for (const Side& s : sides) {
            if (!s.used) {
                continue;
            }
            const Vec3 hit = Utils::vectorIntersection(p1, p2, s.first, s.second);
            if (!samePoint(hit, Utils::kMiss)) {
                endPos = Utils::roundToGrid(hit, gridSize);
                break;
            }
        }
    }
    shapeElement(c, touchPivotPos, endPos);
    const Outcome outcome = releaseOutcome();
    tint_.show(outcome == Outcome::Keep, atLongest);
    if (outcome == Outcome::Duplicate) {
        feedback_.show(EditorFeedback::Hint::Duplicate, 0);
    } else if (atLongest) {
        feedback_.show(EditorFeedback::Hint::Longest, 0);
    }
}

void TouchActions::shapeElement(Construction& c, Vec3 from, Vec3 to) const {
    const float distance = (from - to).length();
    const float dy = Utils::roundToGrid(to.y, gridSize) - Utils::roundToGrid(from.y, gridSize);
    const float dx = Utils::roundToGrid(to.x, gridSize) - Utils::roundToGrid(from.x, gridSize);
    c.Rotate(std::atan2(dy, dx) * 180.0f / kPi);
    c.updateConstruction(distance, distance * engine::pixelScale(ownToolkitCamera()));
}

TouchActions::Outcome TouchActions::releaseOutcome() const {
    if (!drawing()) {
        return Outcome::Nothing;
    }
    return commitOutcome(*cOptions.get(), pool.get(), touchPivotPos.xy(), endPos.xy());
}

void TouchActions::releaseElement() {
    // Back to its own colours before build bakes them into the batch.
    tint_.release();
    if (drawing()) {
        const Outcome outcome =
            commitElement(*cOptions.get(), pool.get(), touchPivotPos.xy(), endPos.xy());
        const std::optional<ElementKind> kind = buildKind();
        if (Level* l = level.get(); l && kind && outcome == Outcome::Keep) {
            l->spendAllowance(*kind);
        }
        if (outcome == Outcome::Keep) {
            saveDesign();
            if (const Pool* p = pool.get(); kind && p) {
                recordEdit({true,
                            {{*kind, touchPivotPos.xy(), endPos.xy()}},
                            {p->constructionsCount - 1}});
            }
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
    auto* physics = engine().system<engine::Physics2D>();
    Pool* p = pool.get();
    if (!camera || !physics || !p) {
        return;
    }
    const Vec3 point = camera->screenToWorldPoint(input()->pointerPosition());
    const std::vector<engine::Collider2D*> hits = physics->overlapPointAll(point.xy());
    if (hits.empty()) {
        return;
    }
    // The first collider that is a placed element decides. A big pivot or the ground under the
    // element answers the query too, often first, and a tap on an element lying on a big pivot
    // must still remove it.
    const size_t count =
        std::min(static_cast<size_t>(std::max(p->constructionsCount, 0)), p->constructions.size());
    for (const engine::Collider2D* hit : hits) {
        const GameObject* tapped = &hit->gameObject();
        for (size_t k = 0; k < count; ++k) {
            GameObject* entry = p->constructions[k].get();
            if (!entry || entry != tapped) {
                continue;
            }
            const Construction* c = entry->getComponent<Construction>();
            const std::optional<ElementKind> kind = parseElementKind(entry->tag());
            if (c && kind) {
                recordEdit({false, {{*kind, c->beginPivotPos, c->endPivotPos}}, {int(k)}});
            }
            removeEntry(k);
            saveDesign();
            return;
        }
    }
}

void TouchActions::Clear() {
    Pool* p = pool.get();
    if (!p || !globalVars || globalVars->levelStart) {
        return;
    }
    bool changed = false;
    Edit cleared{false, {}, {}};
    for (size_t k = 0; k < p->constructions.size(); ++k) {
        engine::ObjectRef& entry = p->constructions[k];
        GameObject* o = entry.get();
        if (!o || o->destroying()) {
            continue;
        }
        const Construction* c = o->getComponent<Construction>();
        if (const std::optional<ElementKind> kind = parseElementKind(o->tag()); c && kind) {
            cleared.strokes.push_back({*kind, c->beginPivotPos, c->endPivotPos});
            cleared.keys.push_back(int(k));
        }
        if (Level* l = level.get()) {
            if (const std::optional<ElementKind> kind = parseElementKind(o->tag())) {
                l->giveBackAllowance(*kind);
            }
        }
        world().destroy(*o);
        entry = {};
        changed = true;
    }
    if (changed) {
        saveDesign();
        recordEdit(std::move(cleared));
    }
}

void TouchActions::removeEntry(size_t k) {
    Pool* p = pool.get();
    GameObject* entry = p && k < p->constructions.size() ? p->constructions[k].get() : nullptr;
    if (!entry) {
        return;
    }
    if (Level* l = level.get()) {
        if (const std::optional<ElementKind> kind = parseElementKind(entry->tag())) {
            l->giveBackAllowance(*kind);
        }
    }
    world().destroy(*entry);
    p->constructions[k] = {};
}

bool TouchActions::removeStroke(const DesignStroke& s) {
    Pool* p = pool.get();
    if (!p) {
        return false;
    }
    // The newest match: undo walks back through the placements in order.
    for (size_t k = p->constructions.size(); k-- > 0;) {
        const GameObject* o = p->constructions[k].get();
        const Construction* c = o && !o->destroying() ? o->getComponent<Construction>() : nullptr;
        if (!c || parseElementKind(o->tag()) != s.kind) {
            continue;
        }
        if ((samePoint(c->beginPivotPos, s.from) && samePoint(c->endPivotPos, s.to)) ||
            (samePoint(c->beginPivotPos, s.to) && samePoint(c->endPivotPos, s.from))) {
            removeEntry(k);
            return true;
        }
    }
    return false;
}

void TouchActions::recordEdit(Edit e) {
    undo_.push_back(std::move(e));
    redo_.clear();
}

void TouchActions::apply(const Edit& e, bool forward) {
    const bool place = e.placed == forward;
    for (size_t i = 0; i < e.strokes.size(); ++i) {
        const DesignStroke& s = e.strokes[i];
        if (place) {
            const int key = i < e.keys.size() ? e.keys[i] : -1;
            if (const std::string problem = placeStroke(s, key); !problem.empty()) {
                error("an undone edit cannot be put back (" + problem + ")");
            }
        } else if (!removeStroke(s)) {
            error("an edit to take back has no element left to take");
        }
    }
    saveDesign();
}

void TouchActions::Undo() {
    if (!globalVars || globalVars->levelStart || drawing() || undo_.empty()) {
        return;
    }
    Edit e = std::move(undo_.back());
    undo_.pop_back();
    apply(e, false);
    redo_.push_back(std::move(e));
}

void TouchActions::Redo() {
    if (!globalVars || globalVars->levelStart || drawing() || redo_.empty()) {
        return;
    }
    Edit e = std::move(redo_.back());
    redo_.pop_back();
    apply(e, true);
    undo_.push_back(std::move(e));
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
    std::vector<DesignStroke> out;
    const Pool* p = pool.get();
    if (!p) {
        return out;
    }
    for (const engine::ObjectRef& entry : p->constructions) {
        const GameObject* o = entry.get();
        const Construction* c = o && !o->destroying() ? o->getComponent<Construction>() : nullptr;
        const std::optional<ElementKind> kind = c ? parseElementKind(o->tag()) : std::nullopt;
        if (kind && *kind != ElementKind::Remove) {
            out.push_back({*kind, c->beginPivotPos, c->endPivotPos});
        }
    }
    return out;
}

std::string TouchActions::storeKey() const {
    const Level* l = level.get();
    return l ? designKey(l->levelNumber) : std::string();
}

void TouchActions::saveDesign() {
    const std::string key = storeKey();
    if (key.empty()) {
        return;
    }
    const std::vector<DesignStroke> strokes = design();
    engine::SettingsStore& store = engine().store();
    const std::optional<std::string> text =
        strokes.empty() ? std::nullopt : std::optional<std::string>(writeDesign(strokes));
    if (text == seenDesign_) {
        return;
    }
    if (store.replaceString(key, seenDesign_, text)) {
        seenDesign_ = text;
        return;
    }
    // The stored one wins: it is what another copy of the game kept, and this bridge was
    // built without seeing it.
    error("\"" + key + "\" in " + store.location() +
          " was changed by another copy of the game since this level opened; changes here are "
          "not kept until the level is opened again");
}

void TouchActions::restoreDesign() {
    const std::string key = storeKey();
    engine::SettingsStore& store = engine().store();
    Level* l = level.get();
    seenDesign_ =
        store.hasKey(key) ? std::optional<std::string>(store.getString(key)) : std::nullopt;
    if (key.empty() || !store.hasKey(key) || !globalVars || !l) {
        return;
    }
    const std::string text = store.getString(key);
    const std::string label = "\"" + key + "\" in " + store.location();
    auto parsed = parseDesign(text, label);
    if (!parsed) {
        // Kept aside, so the player's next change does not overwrite what may be mended.
        store.setString(key + "Bad", text);
        error("the stored design cannot be read (" + parsed.error().message +
              "); the level opens empty, the text is kept under \"" + key + "Bad\"");
        return;
    }
    // Each element goes through the editor's own path: on the grid, within its reach, against
    // the allowances, and no duplicate. What does not fit is dropped.
    int dropped = 0;
    std::string first;
    for (size_t i = 0; i < parsed->size(); ++i) {
        const DesignStroke& s = (*parsed)[i];
        const std::string problem = placeStroke(s);
        if (!problem.empty()) {
            if (dropped++ == 0) {
                first = "/strokes/" + std::to_string(i) + ": " + problem;
            }
        }
    }
    if (dropped > 0) {
        error(label + ": " + std::to_string(dropped) + " of " + std::to_string(parsed->size()) +
              " elements do not fit this level and are left out (first " + first + ")");
    }
}

std::string TouchActions::placeStroke(const DesignStroke& s, int key) {
    Level* l = level.get();
    if (!l) {
        return "no level";
    }
    const Vec3 from{s.from.x, s.from.y, 0};
    const Vec3 to{s.to.x, s.to.y, 0};
    std::string problem;
    const std::optional<int> remaining = l->allowance(s.kind);
    if (!remaining || *remaining < 1) {
        problem = std::string("no ") + elementKindName(s.kind) + " left";
    } else if (!samePoint(Utils::roundToGrid(from, gridSize), from) ||
               !samePoint(Utils::roundToGrid(to, gridSize), to)) {
        problem = "off the grid";
    } else if (Construction* c = makeElement(s.kind, from)) {
        if (std::abs(to.x - from.x) > c->maxLength || std::abs(to.y - from.y) > c->maxLength) {
            world().destroy(c->gameObject());
            problem = "longer than its reach";
        } else {
            shapeElement(*c, from, to);
            if (commitElement(*c, pool.get(), s.from, s.to) == Outcome::Keep) {
                l->spendAllowance(s.kind);
                backUnder(key);
            } else {
                problem = "a duplicate or of no length";
            }
        }
    } else {
        problem = "its template fails";
    }
    return problem;
}

void TouchActions::backUnder(int key) {
    Pool* p = pool.get();
    if (!p || key < 0 || p->constructions.size() < 2 ||
        size_t(key) >= p->constructions.size() - 1 || p->constructions[size_t(key)]) {
        return;
    }
    // The element just added is last; it takes its old key again and the new one goes.
    p->constructions[size_t(key)] = p->constructions.back();
    p->cO[size_t(key)] = p->cO.back();
    p->constructions.pop_back();
    p->cO.pop_back();
    p->constructionsCount = int(p->constructions.size());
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
