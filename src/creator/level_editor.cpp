/*
 * Turns presses on the canvas into edits of the session's LevelDraft and draws the result.
 * onUpdate() follows a stroke from press to release and hands its two cells to apply(), which
 * calls the draft method of the chosen tool. An edit that took effect goes through changed(),
 * which saves the level and then rebuilds the drawn objects from the description; the buttons for
 * allowances, vehicle, backdrop, undo and redo end there as well. The draft lives in the session
 * rather than in this component, so it outlasts the scene during a test-play, and back() is what
 * discards it.
 */
#include <algorithm>
#include <cmath>

#include "creator/creator.h"
#include "creator/creator_words.h"
#include "level/level_builder.h"
#include "level/level_code.h"
#include "platform/camera/camera.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics3d/physics3d.h"
#include "platform/toolkit/sprites.h"

using creator::kMainMenuScene;
using creator::setText;
using creator::words;
using nlohmann::json;

namespace {

constexpr float kControlReach = 100;  // how far a press looks for a control, world units
constexpr int kMostAllowance = 12;    // a tap past it goes back to none

}  // namespace

void LevelEditor::describe(engine::TypeBuilder<LevelEditor>& t) {
    t.field("camera", &LevelEditor::camera);
    t.field("gui", &LevelEditor::gui);
    t.field("canvas", &LevelEditor::canvas);
    t.field("message", &LevelEditor::message);
    t.field("toolMark", &LevelEditor::toolMark);
    t.field("tools", &LevelEditor::tools);
    t.field("railsCount", &LevelEditor::railsCount);
    t.field("propsCount", &LevelEditor::propsCount);
    t.field("ropesCount", &LevelEditor::ropesCount);
    t.field("vehicleIcon", &LevelEditor::vehicleIcon);
    t.field("title", &LevelEditor::title);
    t.field("meadowSky", &LevelEditor::meadowSky);
    t.field("duskSky", &LevelEditor::duskSky);
    t.field("winterSky", &LevelEditor::winterSky);
    t.op("toolGround", &LevelEditor::toolGround);
    t.op("toolWater", &LevelEditor::toolWater);
    t.op("toolPivot", &LevelEditor::toolPivot);
    t.op("toolPlatform", &LevelEditor::toolPlatform);
    t.op("toolSpawn", &LevelEditor::toolSpawn);
    t.op("toolFlag", &LevelEditor::toolFlag);
    t.op("toolErase", &LevelEditor::toolErase);
    t.op("moreRails", &LevelEditor::moreRails);
    t.op("moreProps", &LevelEditor::moreProps);
    t.op("moreRopes", &LevelEditor::moreRopes);
    t.op("nextVehicle", &LevelEditor::nextVehicle);
    t.op("nextBackdrop", &LevelEditor::nextBackdrop);
    t.op("undo", &LevelEditor::undo);
    t.op("redo", &LevelEditor::redo);
    t.op("testPlay", &LevelEditor::testPlay);
    t.op("back", &LevelEditor::back);
}

// The reference points into the session and is void once back() has reset the draft. A call after
// that would make a fresh default level, so nothing may use the draft between the reset and the
// scene change.
LevelDraft& LevelEditor::draft() {
    CreatorSession& s = creatorSession();
    if (!s.draft) {
        s.draft.emplace();  // the scene opened on its own (a screenshot): a new level
    }
    return *s.draft;
}

void LevelEditor::onStart() {
    setText(title.get(), creatorSession().name);
    // Made once and left out of drawn_, so redraw() does not destroy it with the level's objects.
    // It stays inactive until a stroke begins.
    engine::GameObject& preview = world().createObject("Preview", canvas.get());
    preview.addComponentWith<engine::TiledSprite>([](engine::TiledSprite& s) {
        s.sprite = "fill";
        s.anchor = "MiddleCenter";
        s.color = {1, 0.8f, 0.2f, 0.4f};
    });
    preview.setActive(false);
    preview_ = preview.ref();
    // Puts the mark on the button of the starting tool, which needs no tap.
    choose(tool_);
    redraw();
}

void LevelEditor::choose(Tool t) {
    tool_ = t;
    // The enum value is the index into tools, so the list in the scene must follow the order of
    // Tool. With too short a list the tool still changes and only the mark stays where it was.
    const size_t i = static_cast<size_t>(t);
    engine::GameObject* mark = toolMark.get();
    engine::GameObject* button = i < tools.size() ? tools[i].get() : nullptr;
    if (mark && button) {
        const engine::Vec3 p = button->position();
        mark->setPosition({p.x, p.y, p.z + 0.02f});
    }
}

void LevelEditor::cycle(const std::string& kind) {
    const int n = draft().allowance(kind);
    // Steps 0, 1, up to 12 and then 0 again. The draft itself allows up to 99, so a loaded level
    // with 40 drops to 0 on the first tap.
    if (draft().setAllowance(kind, n >= kMostAllowance ? 0 : n + 1)) {
        changed();
    }
}

void LevelEditor::nextVehicle() {
    // Vehicles count from 1: 1 % 4 + 1 gives 2, and 4 % 4 + 1 goes back to 1.
    if (draft().setVehicle(draft().vehicle() % LevelDraft::kVehicles + 1)) {
        changed();
    }
}

void LevelEditor::nextBackdrop() {
    const auto& all = LevelDraft::kBackdrops;
    const size_t n = std::size(all);
    size_t i = 0;
    while (i < n && draft().backdrop() != all[i]) {
        ++i;
    }
    // From "winter", i is 2 and the next is (2 + 1) % 3 = 0, "meadow". A backdrop not in the list
    // leaves i at 3, which leads to "dusk".
    if (draft().setBackdrop(all[(i + 1) % n])) {
        changed();
    }
}

void LevelEditor::undo() {
    // An undone or redone step is saved like any other change, so the stored level follows what
    // the screen shows.
    if (draft().undo()) {
        changed();
    }
}

void LevelEditor::redo() {
    if (draft().redo()) {
        changed();
    }
}

void LevelEditor::changed() {
    save();
    redraw();
}

void LevelEditor::save() {
    const CreatorSession& s = creatorSession();
    // Without a saved level behind the session, as when the scene is opened on its own, there is
    // no entry to write to; the edits then live only in the draft.
    if (s.id <= 0) {
        return;
    }
    // Only what the level loader reads back: a level it refused would drop out of the list.
    if (engine::Status st = leveldata::checkDescription(draft().description(), "level editor");
        !st) {
        engine().log().error(st.error().message + "; not saved");
        return;
    }
    SavedLevels saved = creator::savedLevels(engine());
    saved.put({s.id, s.name, draft().description()});
}

void LevelEditor::testPlay() {
    // A reference into the draft, which stays in the session. The scene gets its own copy through
    // s.playing below.
    const json& desc = draft().description();
    // The builder's own checks: a level it cannot build stays in the editor, the reason logged
    // (pivots, spawn and flag too far apart for the view, say).
    engine::Status st = leveldata::checkDescription(desc, "level editor");
    if (st) {
        // The built scene is thrown away; only its success counts here. Building happens after
        // checkDescription() has passed, so the builder is not given a description that the check
        // refused.
        auto scene = leveldata::buildScene(leveldata::asSharedLevel(desc), engine().resources(),
                                           "level editor");
        st = scene ? engine::Status() : engine::Status(scene.error());
    }
    if (!st) {
        engine().log().error(st.error().message);
        message_.show(*this, message.get(),
                      words(world(), "create_cannot_play", "This level cannot be played yet"));
        return;
    }
    // Saved before leaving, and only once both checks have passed.
    save();
    CreatorSession& s = creatorSession();
    // Tells the test-play to return here rather than to the panel. The draft is not reset, so its
    // undo steps are still there on return.
    s.fromEditor = true;
    s.playing = desc;
    if (s.id > 0) {
        creator::savedLevels(engine()).lendDesign(s.id);
    }
    engine().loadScene(kTestPlayScene);
}

void LevelEditor::back() {
    // Must come before the reset: save() reads the draft, and after the reset it would get a new
    // default level and store that under the same id.
    save();
    CreatorSession& s = creatorSession();
    s.draft.reset();
    s.openPanel = true;
    engine().loadScene(kMainMenuScene);
}

bool LevelEditor::overControl() const {
    const engine::GameObject* g = gui.get();
    const engine::Camera* cam = g ? g->getComponent<engine::Camera>() : nullptr;
    auto* physics = engine().system<engine::Physics3D>();
    const auto* input = engine().system<engine::InputSystem>();
    // If the controls' camera, the physics or the input is absent, no press counts as being on a
    // control and the canvas takes them all.
    if (!cam || !physics || !input) {
        return false;
    }
    const engine::Ray ray = cam->screenPointToRay(input->input().pointerPosition());
    // The ray starts from the controls' camera, not the canvas camera, because the buttons are
    // seen through that one.
    return !physics->raycastAll(ray.origin, ray.direction, kControlReach, "GUI").empty();
}

// On false, x and y are left as they were. That also happens with clamp set when there is no
// camera, so callers check the result either way.
bool LevelEditor::cellAt(engine::Vec2 pixels, int& x, int& y, bool clamp) const {
    const engine::GameObject* c = camera.get();
    const engine::Camera* cam = c ? c->getComponent<engine::Camera>() : nullptr;
    if (!cam) {
        return false;
    }
    engine::Vec3 w = cam->screenToWorldPoint(pixels);
    // Half a cell of margin lets a press just outside the outermost points still reach them: x =
    // -12.4 counts as -12.
    const float x0 = LevelDraft::kLeft - 0.5f, x1 = LevelDraft::kRight + 0.5f;
    // The lower edge is the bottom of the level, -8, not the lowest grid row, -6. A press in the
    // soil below the grid is thus accepted with y of -7 or -8; drawGround() raises that to -6,
    // while the pivot and platform tools refuse it.
    const float y0 = LevelDraft::kBottom, y1 = LevelDraft::kHigh + 0.5f;
    if (!clamp && (w.x < x0 || w.x > x1 || w.y < y0 || w.y > y1)) {
        return false;  // beyond the canvas: between the controls, or past its edges
    }
    x = static_cast<int>(std::lround(std::clamp(w.x, x0 + 0.5f, x1 - 0.5f)));
    y = static_cast<int>(std::lround(std::clamp(w.y, y0, y1 - 0.5f)));
    return true;
}

void LevelEditor::onUpdate() {
    const auto* input = engine().system<engine::InputSystem>();
    if (!input) {
        return;
    }
    const engine::Input& in = input->input();
    if (in.backPressed()) {
        back();
        // Returns at once because back() has reset the draft, and the code below could call it up
        // again.
        return;
    }
    if (in.undoPressed()) {
        undo();
    } else if (in.redoPressed()) {
        redo();
    }
    // A press on a button must not edit the level behind it. When the press is beyond the canvas,
    // cellAt() gives false and the whole stroke is ignored.
    if (in.pointerDown() && !overControl()) {
        pressed_ = cellAt(in.pointerPosition(), pressX_, pressY_, false);
    }
    // A stroke that began on the canvas ends at its nearest cell wherever it is let go.
    int x = 0, y = 0;
    const bool onCanvas = cellAt(in.pointerPosition(), x, y, true);
    // A pointer no longer held ends the stroke too, so a missed release cannot leave it open.
    // Press and release within one update also work, since pressed_ has just been set above.
    if (pressed_ && (in.pointerUp() || !in.pointerHeld())) {
        pressed_ = false;
        if (onCanvas) {
            apply(pressX_, pressY_, x, y);
        }
    }
    // Comes after the release is handled, so the preview disappears in the same update in which
    // the edit is applied.
    if (engine::GameObject* p = preview_.get()) {
        if (pressed_ && onCanvas) {
            showPreview(x, y);
        } else if (p->activeSelf()) {
            p->setActive(false);
        }
    }
}

// The columns a ground or water stroke covers, or the grid cell another tool acts on.
void LevelEditor::showPreview(int x, int y) {
    engine::GameObject* p = preview_.get();
    auto* s = p ? p->getComponent<engine::TiledSprite>() : nullptr;
    if (!s) {
        return;
    }
    // For the tools that act on a point, a square of one cell centred on it.
    float x0 = float(x) - 0.5f, x1 = float(x) + 0.5f, y0 = float(y) - 0.5f, y1 = float(y) + 0.5f;
    if (tool_ == Tool::Ground || tool_ == Tool::Water) {
        // Uses the same limits as drawGround() and water(), so the preview covers the columns that
        // letting go would change. Each column x reaches from x to x + 1, hence the 1 added to the
        // right end.
        x0 = float(std::clamp(std::min(x, pressX_), LevelDraft::kLeft, LevelDraft::kRight - 1));
        x1 = float(std::clamp(std::max(x, pressX_), LevelDraft::kLeft, LevelDraft::kRight - 1)) + 1;
        y0 = float(LevelDraft::kBottom);
        y1 = tool_ == Tool::Ground
                 ? float(std::clamp(y, int(LevelDraft::kLow), int(LevelDraft::kHigh) - 1))
                 : float(LevelDraft::kHigh);
    }
    // Position is the centre in world units, size is in sprite pixels at 100 per unit. Ground from
    // column 3 to 6 at height 2 spans x 3 to 7 and y -8 to 2: centre (5, -3), size 400 by 1000.
    p->setPosition({(x0 + x1) / 2, (y0 + y1) / 2, -0.5f});
    s->setDimensions({(x1 - x0) * 100, (y1 - y0) * 100});
    if (!p->activeSelf()) {
        p->setActive(true);
    }
}

// Ground and water use both ends of the stroke, a pivot can be dragged from one to the other, and
// the remaining tools look only at the release. A refused edit causes neither a save nor a redraw.
void LevelEditor::apply(int fromX, int fromY, int toX, int toY) {
    LevelDraft& d = draft();
    bool done = false;
    switch (tool_) {
        case Tool::Ground:
            // The top is where the stroke ends, so a drag sets a run of columns to one height.
            done = d.drawGround(fromX, toX, toY);
            break;
        case Tool::Water:
            done = d.water(fromX, toX);
            break;
        case Tool::Pivot:
            // A stroke from an existing pivot moves it. If there is none at the start, the move
            // fails and a new pivot is placed at the release. When the target is taken both fail,
            // so a tap on a pivot does nothing.
            done = d.movePivot(fromX, fromY, toX, toY) || d.placePivot(toX, toY);
            break;
        case Tool::Platform:
            done = d.placePlatform(toX, toY);
            break;
        case Tool::Spawn:
            done = d.setSpawn(toX, toY);
            break;
        case Tool::Flag:
            done = d.setFlag(toX, toY);
            break;
        case Tool::Erase:
            done = d.erase(toX, toY);
            break;
    }
    if (done) {
        changed();
    }
}

namespace {

engine::GameObject& drawn(engine::World& world, engine::GameObject* parent, const char* name,
                          engine::Vec3 at) {
    engine::GameObject& o = world.createObject(name, parent);
    o.setPosition(at);
    return o;
}

void spriteOn(engine::GameObject& o, const std::string& region, engine::Vec3 scale,
              engine::Color color = {}) {
    o.addComponentWith<engine::Sprite>([&](engine::Sprite& s) {
        s.sprite = region;
        s.scale = scale;
        s.color = color;
    });
}

void tiledOn(engine::GameObject& o, const std::string& region, engine::Vec2 dims,
             const char* anchor, engine::Color color = {}) {
    o.addComponentWith<engine::TiledSprite>([&](engine::TiledSprite& s) {
        s.sprite = region;
        s.dimensions = dims;
        s.anchor = anchor;
        s.color = color;
    });
}

// The meadow pictures carry no suffix, the others do: "terrain" against "terrain_dusk".
std::string suffixOf(const std::string& backdrop) {
    return backdrop == "meadow" ? "" : "_" + backdrop;
}

}  // namespace

// The level as the editor shows it: the grid, the ground and its water, the pieces, the
// pivots, the spawn and the flag, drawn again after each change.
void LevelEditor::redraw() {
    engine::GameObject* root = canvas.get();
    if (!root) {
        return;
    }
    // Everything is destroyed and made again instead of being matched to the change, so each
    // object created below has to go through keep() or it would stay behind on the next redraw.
    for (const engine::ObjectRef& r : drawn_) {
        if (engine::GameObject* o = r.get()) {
            world().destroy(*o);
        }
    }
    drawn_.clear();
    engine::World& w = world();
    const LevelDraft& d = draft();
    const json& desc = d.description();
    const std::string sfx = suffixOf(d.backdrop());
    auto keep = [&](engine::GameObject& o) { drawn_.push_back(o.ref()); };
    constexpr float kP = 100;  // sprite pixels per world unit

    // The backdrop's hills behind the level, as the level shows them.
    const float mid = float(LevelDraft::kLeft + LevelDraft::kRight) / 2;
    // Six units wider than the canvas on each side: (36 + 12) * 100 = 4800 pixels, centred on x =
    // 6.
    const float wide = float(LevelDraft::kRight - LevelDraft::kLeft + 12) * kP;
    engine::GameObject& far = drawn(w, root, "Hills far", {mid, 0.8f, 25});
    tiledOn(far, "hills_far" + sfx, {wide, 160}, "LowerCenter");
    keep(far);
    engine::GameObject& near = drawn(w, root, "Hills near", {mid, -0.1f, 20});
    tiledOn(near, "hills_near" + sfx, {wide, 128}, "LowerCenter");
    keep(near);
    for (const json& p : desc["pieces"]) {
        if (p["kind"] == "ground") {
            const float x0 = p["from"].get<float>(), x1 = p["to"].get<float>();
            const float top = p["top"].get<float>();
            // Hangs from its top edge down to the bottom of the level: with top at 2 it is (2 + 8)
            // * 100 = 1000 pixels tall. Larger z lies further back, so the turf at 2.8 covers the
            // soil at 3.
            engine::GameObject& soil = drawn(w, root, "Soil", {(x0 + x1) / 2, top, 3});
            tiledOn(soil, "terrain" + sfx, {(x1 - x0) * kP, (top - LevelDraft::kBottom) * kP},
                    "UpperCenter");
            keep(soil);
            engine::GameObject& turf = drawn(w, root, "Turf", {(x0 + x1) / 2, top + 0.08f, 2.8f});
            tiledOn(turf, "terrain_top" + sfx, {(x1 - x0) * kP, 32}, "UpperCenter");
            keep(turf);
        }
    }
    for (int x = LevelDraft::kLeft; x < LevelDraft::kRight; ++x) {
        if (!d.groundAt(x)) {
            // One sprite per water column, centred half a unit into it. Four units tall around -6,
            // it fills from -8 up to -4, and at z 3.5 it sits behind the soil.
            engine::GameObject& water = drawn(w, root, "Water", {x + 0.5f, -6, 3.5f});
            tiledOn(water, "fill", {kP, 4 * kP}, "MiddleCenter", {0.25f, 0.5f, 0.8f, 0.85f});
            keep(water);
        }
    }
    for (int y = LevelDraft::kLow; y <= LevelDraft::kHigh; ++y) {
        // Includes kRight, unlike the column loop above, because points may sit on the right edge.
        // That makes 37 by 14 dots, 518 objects, on each redraw.
        for (int x = LevelDraft::kLeft; x <= LevelDraft::kRight; ++x) {
            engine::GameObject& dot = drawn(w, root, "Grid dot", {float(x), float(y), 1});
            spriteOn(dot, "grid_dot", {1, 1, 1}, {0.18f, 0.24f, 0.31f, 0.4f});
            keep(dot);
        }
    }
    for (const json& p : desc["pieces"]) {
        // Ledges from loaded levels share the platform picture. Both give their size in world
        // units, which becomes pixels here.
        if (p["kind"] == "platform" || p["kind"] == "ledge") {
            const float x = p["at"][0].get<float>(), y = p["at"][1].get<float>();
            engine::GameObject& o = drawn(w, root, "Platform", {x, y, 0});
            o.addComponentWith<engine::SlicedSprite>([&](engine::SlicedSprite& s) {
                s.sprite = "platform" + sfx;
                s.dimensions = {p["size"][0].get<float>() * kP, p["size"][1].get<float>() * kP};
                s.borderLeft = s.borderRight = 12;
                s.borderTop = s.borderBottom = 10;
            });
            keep(o);
        }
    }
    for (const json& p : desc["pivots"]) {
        engine::GameObject& o =
            drawn(w, root, "Pivot", {p[0].get<float>(), p[1].get<float>(), -0.1f});
        spriteOn(o, "big_pivot", {1, 1, 1});
        keep(o);
    }
    engine::GameObject& car =
        drawn(w, root, "Spawn",
              {desc["spawn"][0].get<float>(), desc["spawn"][1].get<float>() + 0.1f, -0.2f});
    spriteOn(car, "car" + std::to_string(d.vehicle()) + "_body", {0.6f, 0.6f, 1});
    keep(car);
    engine::GameObject& flag = drawn(
        w, root, "Flag", {desc["finish"][0].get<float>(), desc["finish"][1].get<float>(), -0.2f});
    spriteOn(flag, "finish_flag", {1, 1, 1});
    keep(flag);

    setText(railsCount.get(), std::to_string(d.allowance("rails")));
    setText(propsCount.get(), std::to_string(d.allowance("props")));
    setText(ropesCount.get(), std::to_string(d.allowance("ropes")));
    if (engine::GameObject* v = vehicleIcon.get()) {
        if (auto* s = v->getComponent<engine::Sprite>()) {
            // Only the picture changes, so the icon keeps the scale and colour it has in the
            // scene.
            s->sprite = "car" + std::to_string(d.vehicle()) + "_body";
        }
    }
    if (engine::GameObject* c = camera.get()) {
        if (auto* cam = c->getComponent<engine::Camera>()) {
            const size_t i =
                static_cast<size_t>(std::find(std::begin(LevelDraft::kBackdrops),
                                              std::end(LevelDraft::kBackdrops), d.backdrop()) -
                                    std::begin(LevelDraft::kBackdrops));
            // Must stay in the order of LevelDraft::kBackdrops, since the index found there picks
            // the colour. A backdrop missing from that list gives 3, past the end, and the camera
            // keeps its present background.
            const engine::Color skies[] = {meadowSky, duskSky, winterSky};
            if (i < std::size(skies)) {
                cam->background = skies[i];
            }
        }
    }
}
