#include "app/play.h"
#include "platform/data/json_util.h"
#include "platform/data/resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

#include "constructions/element_kind.h"
#include "constructions/pool.h"
#include "constructions/stress.h"
#include "editor/touch_actions.h"
#include "level/level.h"
#include "platform/camera/camera.h"
#include "platform/core/format.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/input/scripted_input.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"
#include "platform/toolkit/ui_item.h"
#include "platform/tween/tween.h"
#include "shared/gui_events.h"
#include "shared/store_keys.h"

namespace play {

namespace {

using json = nlohmann::json;
using engine::Error;
using engine::Vec2;

// Frames a drawn stroke takes to go from its start to its end.
constexpr int kDragSteps = 8;
// The most frames a queued gesture may take; a timeline never runs longer.
constexpr int kTimelineGuard = 10000;

// The history steps a solution may script, and the buttons that do them.
constexpr std::array<std::pair<const char*, const char*>, 2> kHistorySteps{{
    {"Undo", "Undo button"},
    {"Redo", "Redo button"},
}};

const char* historyButton(const std::string& kind) {
    for (const auto& [name, button] : kHistorySteps) {
        if (kind == name) {
            return button;
        }
    }
    return nullptr;
}

// The keys a stroke of kind needs; nothing for an unknown kind.
std::optional<std::vector<std::string>> keysOf(const std::string& kind) {
    if (historyButton(kind)) {
        return std::vector<std::string>{};
    }
    const std::optional<ElementKind> k = parseElementKind(kind);
    if (!k) {
        return std::nullopt;
    }
    if (!elementKindInfo(*k).placeable()) {
        return std::vector<std::string>{"at"};
    }
    return std::vector<std::string>{"from", "to"};
}

const char* buttonFor(const std::string& kind) {
    return elementKindInfo(parseElementKind(kind).value_or(ElementKind::Remove)).button.c_str();
}

// "Rail", "Prop", "Rope", "Remove", "Undo" or "Redo": the kinds a stroke may name, for error
// messages.
std::string kindChoices() {
    std::vector<std::string> names;
    for (const ElementKindInfo& k : elementKinds()) {
        names.emplace_back(k.name);
    }
    for (const auto& [name, button] : kHistorySteps) {
        names.emplace_back(name);
    }
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            out += i + 1 == names.size() ? " or " : ", ";
        }
        out += "\"" + names[i] + "\"";
    }
    return out;
}

// Hinges that broke in the step just taken: only breaks count, not hinges that went with
// their scene (a click on "Next level" loads the next one).
int hingesBrokenIn(engine::Engine& eng, uint64_t step) {
    const auto* physics = eng.system<engine::Physics2D>();
    if (!physics) {
        return 0;
    }
    int n = 0;
    const std::vector<engine::JointBreak>& log = physics->breakLog();
    for (auto it = log.rbegin(); it != log.rend() && it->step == step; ++it) {
        n += dynamic_cast<const engine::HingeJoint2D*>(eng.world().component(it->joint)) ? 1 : 0;
    }
    return n;
}

// The highest reaction force of a live hinge as a share of its break force.
double peakShare(const engine::World& world) {
    double peak = 0;
    for (engine::GameObject* root : world.roots()) {
        for (const engine::HingeJoint2D* h :
             root->getComponentsInChildren<engine::HingeJoint2D>()) {
            if (h->active() && h->breakForce > 0 && std::isfinite(h->breakForce)) {
                peak = std::max(peak, double(h->reactionForce()) / double(h->breakForce));
            }
        }
    }
    return peak;
}

// The frame times play passes: one fixed step each, or jittered from a seed. Set for the
// length of one play.
engine::Random* jitterSource = nullptr;

void tick(engine::Engine& eng) {
    eng.frame(jitterSource ? double(jitterSource->range(1.0f / 240, 1.0f / 15))
                           : engine::Engine::kFixedStep);
}

// The game's verdict on the run so far ("fell", …), as the level's "Try again" says it; empty
// while there is none.
std::string gameVerdict(const engine::World& world) {
    const engine::GameObject* camera = world.findWithTag("MainCamera");
    const TouchActions* editor = camera ? camera->getComponent<TouchActions>() : nullptr;
    const std::optional<RunVerdict>& v =
        editor ? editor->feedback().verdict() : std::optional<RunVerdict>{};
    return v ? failureName(v->failure) : std::string();
}

int countPlaced(const engine::World& world) {
    const engine::GameObject* scripts = world.find("Scripts");
    const Pool* pool = scripts ? scripts->getComponent<Pool>() : nullptr;
    int n = 0;
    if (pool) {
        for (const engine::ObjectRef& entry : pool->constructions) {
            const engine::GameObject* o = entry.get();
            n += o && !o->destroying() ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

engine::Result<Solution> parseSolution(std::string_view text, const std::string& label) {
    auto parsed = engine::parseJson(text, label);
    if (!parsed) {
        return parsed.error();
    }
    const json& doc = *parsed;
    if (!doc.is_object()) {
        return engine::dataError(label, "",
                                 "expected an object with \"strokes\", an array of strokes");
    }
    Solution out;
    out.file = label;
    if (auto unknown = engine::unknownKey(doc, {"vehicle", "strokes", "tooHeavy"})) {
        return engine::dataError(label, unknown->pointer(""), unknown->problem);
    }
    if (auto it = doc.find("vehicle"); it != doc.end()) {
        if (!it->is_number_integer() || it->get<int64_t>() < 0 ||
            it->get<int64_t>() > std::numeric_limits<int>::max()) {
            return engine::dataError(label, "/vehicle", "expected a vehicle number, 0 or more");
        }
        out.vehicle = static_cast<int>(it->get<int64_t>());
    }
    if (auto it = doc.find("tooHeavy"); it != doc.end()) {
        if (!it->is_array()) {
            return engine::dataError(label, "/tooHeavy", "expected an array of vehicle numbers");
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const json& v = (*it)[i];
            if (!v.is_number_integer() || v.get<int64_t>() < 1 || v.get<int64_t>() > 1000) {
                return engine::dataError(label, "/tooHeavy/" + std::to_string(i),
                                         "expected a vehicle number, 1 to 1000");
            }
            out.tooHeavy.push_back(static_cast<int>(v.get<int64_t>()));
        }
    }
    auto strokes = doc.find("strokes");
    if (strokes == doc.end() || !strokes->is_array()) {
        return engine::dataError(label, strokes == doc.end() ? "" : "/strokes",
                                 "expected \"strokes\", an array of strokes");
    }
    for (size_t i = 0; i < strokes->size(); ++i) {
        const json& j = (*strokes)[i];
        const std::string at = "/strokes/" + std::to_string(i);
        if (!j.is_object()) {
            return engine::dataError(label, at, "expected a stroke object with \"kind\"");
        }
        auto kind = j.find("kind");
        if (kind == j.end() || !kind->is_string()) {
            return engine::dataError(label, kind == j.end() ? at : at + "/kind",
                                     "expected \"kind\": " + kindChoices());
        }
        Stroke s;
        s.kind = kind->get<std::string>();
        const std::optional<std::vector<std::string>> needed = keysOf(s.kind);
        if (!needed) {
            return engine::dataError(
                label, at + "/kind",
                "unknown kind " + engine::quoted(s.kind) + " (expected " + kindChoices() + ")");
        }
        const std::vector<std::string>& keys = *needed;
        const std::vector<std::string_view> known(keys.begin(), keys.end());
        if (auto unknown = engine::unknownKey(j, known, s.kind, "kind")) {
            return engine::dataError(label, unknown->pointer(at), unknown->problem);
        }
        for (auto k = j.begin(); k != j.end(); ++k) {
            if (k.key() == "kind") {
                continue;
            }
            const std::string place = at + "/" + engine::escapeJsonKey(k.key());
            Vec2& target = k.key() == "from" ? s.from : k.key() == "to" ? s.to : s.at;
            if (!engine::readVec2(*k, target)) {
                return engine::dataError(label, place, "expected a point [x, y] in world units");
            }
        }
        for (const std::string& key : keys) {
            if (!j.contains(key)) {
                return engine::dataError(label, at, s.kind + " needs \"" + key + "\"");
            }
        }
        out.strokes.push_back(s);
    }
    return out;
}

engine::Result<Solution> loadSolution(const std::filesystem::path& file) {
    auto text = engine::readWholeFile(file, file.string());
    if (!text) {
        return text.error();
    }
    return parseSolution(*text, file.string());
}

std::string sceneNameFor(std::string_view level) {
    const bool number =
        !level.empty() && level.find_first_not_of("0123456789") == std::string_view::npos;
    return number ? "Level" + std::string(level) : std::string(level);
}

namespace {

void playQueued(engine::Engine& eng, const engine::ScriptedInput& input) {
    for (int guard = 0; !input.done() && guard < kTimelineGuard; ++guard) {
        tick(eng);
    }
}

}  // namespace

engine::Status clickButton(engine::Engine& eng, engine::ScriptedInput& input,
                           std::string_view name) {
    engine::World& world = eng.world();
    engine::GameObject* button = world.find(name);
    engine::GameObject* menu = world.find("GameMenu");
    const engine::Camera* camera = menu ? menu->getComponent<engine::Camera>() : nullptr;
    if (!button || !camera) {
        std::string what = engine::Resources::scenePath(eng.sceneName()) + ": scene " +
                           engine::quoted(eng.sceneName()) + " has no ";
        if (camera) {
            what += "object named " + engine::quoted(name);
        } else {
            what += "camera on an object named \"GameMenu\"";
        }
        return Error{what};
    }
    // A press and a release over the button, so the click goes through its UIItem.
    const Vec2 at = camera->worldToScreenPoint(button->position());
    input.press(at).release();
    playQueued(eng, input);
    return {};
}

namespace {

// Where a click on item lands: the centre of its collider, or its position without one.
engine::Vec3 clickPoint(const engine::GameObject& item) {
    if (const auto* box = item.getComponent<engine::BoxCollider3D>()) {
        return item.localToWorldMatrix().transformPoint(box->center);
    }
    return item.position();
}

bool moving(engine::Engine& eng, const engine::GameObject& item) {
    for (const engine::GameObject* o = &item; o; o = o->parent()) {
        if (eng.tweens().running(o->ref())) {
            return true;
        }
    }
    return false;
}

struct ClickTarget {
    Vec2 at;             // pixels
    std::string reason;  // why it cannot be clicked now; empty when it can
};

// Every live UI input with a camera to click through.
std::vector<engine::UIInput*> uiInputs(engine::Engine& eng) {
    std::vector<engine::UIInput*> all;
    for (engine::GameObject* root : eng.world().roots()) {
        for (engine::UIInput* in : root->getComponentsInChildren<engine::UIInput>()) {
            if (in->live() && in->gameObject().getComponent<engine::Camera>()) {
                all.push_back(in);
            }
        }
    }
    return all;
}

// Whether item takes a press through in's camera now: its click point (at, pixels) on screen,
// and the item the first thing the ray meets there (or, switched off like a locked level,
// nothing is).
enum class Press { OffScreen, Covered, Taken };
Press pressThrough(const engine::UIInput& in, const engine::UIItem& item, Vec2& at) {
    const auto* camera = in.gameObject().getComponent<engine::Camera>();
    at = camera->worldToScreenPoint(clickPoint(item.gameObject()));
    const Vec2 screen = camera->screenSize();
    if (!(at.x >= 0 && at.y >= 0 && at.x < screen.x && at.y < screen.y)) {
        return Press::OffScreen;
    }
    const engine::UIItem* hit = in.itemAt(at);
    return hit == &item || (!item.live() && hit == nullptr) ? Press::Taken : Press::Covered;
}

// The name of the full-screen layer holding the pointer, or empty.
std::string pointerHolderName(engine::Engine& eng) {
    const auto* system = eng.system<engine::InputSystem>();
    if (!system || !system->holdingPointer()) {
        return {};
    }
    for (const engine::UIInput* in : uiInputs(eng)) {
        if (in->pointerHolder) {
            const engine::GameObject* o = &in->gameObject();
            while (o->parent()) {
                o = o->parent();
            }
            return o->name();
        }
    }
    return "a full-screen layer";
}

// Where the item named name can be clicked now, through which UI camera; else why not.
ClickTarget findClickable(engine::Engine& eng, const std::string& name) {
    ClickTarget out{{}, "is inactive"};
    const std::vector<engine::UIInput*> inputs = uiInputs(eng);
    const std::string holder = pointerHolderName(eng);
    for (engine::GameObject* root : eng.world().roots()) {
        // Switched-off items too: the object's own activity decides below.
        for (engine::UIItem* item : root->getComponentsInChildren<engine::UIItem>(true)) {
            const engine::GameObject& o = item->gameObject();
            if (o.name() != name || !o.activeInHierarchy()) {
                continue;
            }
            // A switched-off item (a locked level) is shown and can be tapped (pressThrough);
            // the tap does nothing, as it does for a player.
            if (inputs.empty()) {
                out.reason = "has no camera with UIInput to be clicked through";
                continue;
            }
            if (moving(eng, o)) {
                out.reason = "is still moving";
                continue;
            }
            out.reason = "is off screen";
            for (const engine::UIInput* in : inputs) {
                Vec2 at;
                const Press press = pressThrough(*in, *item, at);
                if (press == Press::OffScreen) {
                    continue;
                }
                if (press == Press::Covered) {
                    out.reason =
                        "is covered by another control or has no collider on layer "
                        "\"GUI\"";
                    continue;
                }
                // A full-screen ad takes every press: what lies under it gets none.
                if (!holder.empty() && !in->pointerHolder) {
                    out.reason =
                        "is covered by " + engine::quoted(holder) + ", which holds the pointer";
                    continue;
                }
                return {at, {}};
            }
        }
    }
    return out;
}

bool anyItemNamed(const engine::World& world, const std::string& name) {
    for (engine::GameObject* root : world.roots()) {
        for (engine::UIItem* item : root->getComponentsInChildren<engine::UIItem>(true)) {
            if (item->gameObject().name() == name) {
                return true;
            }
        }
    }
    return false;
}

void runSeconds(engine::Engine& eng, double seconds) {
    const long frames = std::lround(std::max(0.0, seconds) / engine::Engine::kFixedStep);
    const uint64_t until = eng.stepCount() + uint64_t(frames);
    // Steps keep runs exact; while the game is paused (its menu open) no step runs, so game
    // time ends the wait then.
    const double timeUntil = eng.time() + double(frames) * engine::Engine::kFixedStep - 1e-9;
    while (eng.stepCount() < until && eng.time() < timeUntil) {
        tick(eng);
    }
}

}  // namespace

engine::Status clickItem(engine::Engine& eng, engine::ScriptedInput& input,
                         const std::string& name) {
    const long limit = std::lround(kClickWait / engine::Engine::kFixedStep);
    ClickTarget target;
    for (long frame = 0;; ++frame) {
        if (!anyItemNamed(eng.world(), name)) {
            return Error{"--click " + engine::quoted(name) + ": scene " +
                         engine::quoted(eng.sceneName()) + "\" has no UI item of that name"};
        }
        target = findClickable(eng, name);
        if (target.reason.empty() || frame >= limit) {
            break;
        }
        tick(eng);
    }
    if (!target.reason.empty()) {
        return Error{"--click " + engine::quoted(name) +
                     ": not clickable within 30 s of game time (it " + target.reason + ")"};
    }
    input.press(target.at).release();
    playQueued(eng, input);
    runSeconds(eng, kAfterClick);
    return {};
}

engine::Status clickItems(engine::Engine& eng, engine::ScriptedInput& input,
                          const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (engine::Status s = clickItem(eng, input, name); !s) {
            return s;
        }
    }
    return {};
}

namespace {

// The on-screen control a press at pixels would land on, or nullptr.
const engine::UIItem* controlAt(engine::Engine& eng, Vec2 pixels) {
    for (const engine::UIInput* in : uiInputs(eng)) {
        if (const engine::UIItem* item = in->itemAt(pixels)) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace

engine::Status drawSolution(engine::Engine& eng, engine::ScriptedInput& input,
                            const Solution& solution) {
    for (size_t i = 0; i < solution.strokes.size(); ++i) {
        const Stroke& s = solution.strokes[i];
        if (const char* history = historyButton(s.kind)) {
            if (engine::Status st = clickButton(eng, input, history); !st) {
                return st;
            }
            continue;
        }
        if (engine::Status st = clickButton(eng, input, buttonFor(s.kind)); !st) {
            return st;
        }
        engine::Camera* camera = engine::mainCamera(eng.world());
        if (!camera) {
            return Error{engine::Resources::scenePath(eng.sceneName()) + ": scene " +
                         engine::quoted(eng.sceneName()) +
                         " has no camera on an object tagged \"MainCamera\""};
        }
        const std::optional<ElementKind> k = parseElementKind(s.kind);
        const bool removal = k && !elementKindInfo(*k).placeable();
        const Vec2 where = removal ? s.at : s.from;
        // The control would take the press and open its panel, and the rest of the solution
        // would go on against the wrong screen.
        if (const engine::UIItem* hit =
                controlAt(eng, camera->worldToScreenPoint({where.x, where.y, 0}))) {
            return Error{(solution.file.empty() ? std::string("solution") : solution.file) +
                         ": /strokes/" + std::to_string(i) + ": " +
                         (removal ? "the tap at " : "the stroke starts at ") +
                         engine::toText(where) + ", which lies under the on-screen control " +
                         engine::quoted(hit->gameObject().name()) +
                         " in this view; a press there presses the control, so the stroke "
                         "cannot be drawn"};
        }
        // A stroke that starts on no pivot drags the view, as a player's would; the view goes
        // back after it, so the strokes that follow are drawn in the view the file was made in.
        engine::GameObject& view = camera->gameObject();
        const engine::Vec3 viewAt = view.position();
        if (removal) {
            input.tap(camera->worldToScreenPoint({s.at.x, s.at.y, 0}));
        } else {
            input.press(camera->worldToScreenPoint({s.from.x, s.from.y, 0}))
                .moveTo(camera->worldToScreenPoint({s.to.x, s.to.y, 0}), kDragSteps)
                .release();
        }
        playQueued(eng, input);
        view.setPosition(viewAt);
    }
    return {};
}

engine::Status startLevel(engine::Engine& eng, engine::ScriptedInput& input,
                          const std::string& level, std::optional<int> vehicle,
                          bool useLoadedScene) {
    if (vehicle) {
        eng.store().setInt(kVehicleKey, *vehicle);
    }
    if (!useLoadedScene) {
        if (engine::Status s = eng.loadSceneNow(sceneNameFor(level)); !s) {
            return s;
        }
    }
    eng.addSystem(&input);
    eng.frame(engine::Engine::kFixedStep);
    return {};
}

namespace {

void mix(uint64_t& h, uint32_t bits) {
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= 0x100000001b3ull;
    }
}

// Watches one run at step granularity, whatever the frame times: the result is taken at the
// step of completion or at the step limit, not at the end of the frame that holds it.
struct RunWatch : engine::EngineSystem {
    engine::Engine& eng;
    uint64_t startStep = 0;
    uint64_t limitStep = 0;
    bool untilFinish = true;
    bool stopAtVerdict = false;
    bool watching = false;
    bool done = false;
    int hingesBroken = 0;
    RunOutcome out;

    explicit RunWatch(engine::Engine& e) : eng(e) {}

    void begin(uint64_t limitSteps, bool stopAtFinish) {
        startStep = eng.stepCount();
        // With clicks the limit counts from after them; set once they are done.
        limitStep = stopAtFinish ? startStep + limitSteps : std::numeric_limits<uint64_t>::max();
        untilFinish = stopAtFinish;
        watching = true;
        done = false;
        hingesBroken = 0;
        out = {};
    }
    // At the end of step number `step` (counted from the engine's start).
    void snapshot(uint64_t step) {
        if (!out.completed) {
            out.seconds = double(step - startStep) * engine::Engine::kFixedStep;
        }
        out.jointsBroken = hingesBroken;
        noteVerdict();
        out.failure = out.completed ? std::string() : gameVerdict(eng.world());
        readBreaks();
        out.hash = worldHash(eng.world());
        done = true;
        watching = false;
    }
    // The physics world was rebuilt at this run's start, so its record is this run's.
    void readBreaks() {
        const auto* physics = eng.system<engine::Physics2D>();
        if (!physics) {
            return;
        }
        out.maxLoad = physics->peakShare();
        const std::vector<engine::JointBreak>& log = physics->breakLog();
        if (log.empty()) {
            return;
        }
        const engine::JointBreak& b = log.front();
        FirstBreak first;
        first.seconds =
            double(b.step > startStep ? b.step - startStep : 0) * engine::Engine::kFixedStep;
        first.at = b.point;
        engine::GameObject* scripts = eng.world().find("Scripts");
        const Pool* pool = scripts ? scripts->getComponent<Pool>() : nullptr;
        const engine::GameObject* carrier = eng.world().get(b.carrier);
        if (const engine::GameObject* element =
                pool && carrier ? placedElementOf(*pool, *carrier) : nullptr) {
            first.element = elementLabel(*pool, *element);
        } else if (carrier) {
            first.element = carrier->name();
        }
        out.firstBreak = first;
    }
    // Runs after both physics worlds have stepped; the engine counts the step only after
    // every system, so this is step stepCount() + 1.
    void noteVerdict() {
        if (out.verdictSeen.empty() && !out.completed) {
            out.verdictSeen = gameVerdict(eng.world());
        }
    }
    void fixedStep(engine::Engine&, double) override {
        if (watching) {
            noteVerdict();
            out.peakLoad = std::max(out.peakLoad, peakShare(eng.world()));
            hingesBroken += hingesBrokenIn(eng, eng.stepCount() + 1);
        }
        if (watching &&
            (eng.stepCount() + 1 >= limitStep || (stopAtVerdict && !out.verdictSeen.empty()))) {
            snapshot(eng.stepCount() + 1);
        }
    }
    // From the finish's fixed update, after the step has been counted.
    void completedNow() {
        if (!watching || out.completed) {
            return;
        }
        out.completed = true;
        out.seconds = double(eng.stepCount() - startStep) * engine::Engine::kFixedStep;
        if (untilFinish) {
            snapshot(eng.stepCount());
        }
    }
};

// The start button, or once a completion has hidden the level's controls, the switch it
// calls, so further runs can follow a completed one.
engine::Status pressStart(engine::Engine& eng, engine::ScriptedInput& input) {
    if (eng.world().find("Start button")) {
        return clickButton(eng, input, "Start button");
    }
    engine::GameObject* scripts = eng.world().find("Scripts");
    Level* level = scripts ? scripts->getComponent<Level>() : nullptr;
    if (!level) {
        return clickButton(eng, input, "Start button");  // names what is missing
    }
    level->startLevel();
    return {};
}

}  // namespace

std::string worldHash(engine::World& world) {
    // Each body's bits as one record, the records sorted before they are mixed: the same bodies
    // in the same places hash alike whichever order their objects were made in (a bridge drawn
    // in another order), and any bit of any pose still changes the hash.
    std::vector<std::array<uint32_t, 8>> records;
    for (engine::GameObject* root : world.roots()) {
        for (const engine::RigidBody2D* rb : root->getComponentsInChildren<engine::RigidBody2D>()) {
            if (!rb->live()) {
                continue;
            }
            const Vec2 p = rb->bodyPosition();
            records.push_back({2, std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y),
                               std::bit_cast<uint32_t>(rb->bodyAngle())});
        }
        for (const engine::RigidBody3D* rb : root->getComponentsInChildren<engine::RigidBody3D>()) {
            if (!rb->live()) {
                continue;
            }
            const engine::GameObject& o = rb->gameObject();
            const engine::Vec3 p = o.position();
            const engine::Quat q = o.rotation();
            std::array<uint32_t, 8> r{3};
            size_t i = 1;
            for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
                r[i++] = std::bit_cast<uint32_t>(v);
            }
            records.push_back(r);
        }
    }
    std::sort(records.begin(), records.end());
    uint64_t h = 0xcbf29ce484222325ull;
    for (const auto& r : records) {
        for (uint32_t bits : r) {
            mix(h, bits);
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

engine::Result<PlayOutcome> play(engine::Engine& eng, const PlayOptions& options) {
    engine::ScriptedInput input;
    if (engine::Status s = startLevel(eng, input, options.level,
                                      options.vehicle ? options.vehicle : options.solution.vehicle,
                                      options.useLoadedScene);
        !s) {
        return s.error();
    }
    // The game stands Vehicle1 in for a broken template; a run reporting the asked vehicle
    // would then tell of a run it never made.
    if (const engine::GameObject* scripts = eng.world().find("Scripts")) {
        if (const Level* level = scripts->getComponent<Level>();
            level && !level->vehicleProblem().empty()) {
            eng.removeSystem(&input);
            return Error{std::string(kVehicleError) + level->vehicleProblem()};
        }
    }
    engine::Random jitter(options.seed);
    engine::Random waits(options.seed ^ 0x9e3779b97f4a7c15ull);
    jitterSource = options.jitter ? &jitter : nullptr;
    RunWatch watch(eng);
    watch.stopAtVerdict = options.stopAtVerdict;
    eng.addSystem(&watch);
    // The level's components started in that first frame, and the broadcaster was emptied by
    // the load, so the completion is listened for only now.
    const std::string completeEvent(
        GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
    eng.events().addListener(completeEvent, {nullptr, {}, "play", [&] { watch.completedNow(); }});

    auto finish = [&](engine::Result<PlayOutcome> r) {
        eng.events().removeListener(completeEvent, {}, "play");
        eng.removeSystem(&watch);
        eng.removeSystem(&input);
        jitterSource = nullptr;
        return r;
    };

    if (engine::Status st = drawSolution(eng, input, options.solution); !st) {
        return finish(st.error());
    }

    PlayOutcome out;
    out.level = eng.sceneName();
    out.vehicle = eng.store().getInt(kVehicleKey, 0);
    out.elements = countPlaced(eng.world());
    // With clicks the run is the player's to end: it lasts its time even past the finish.
    const bool untilFinish = options.clicks.empty();
    const uint64_t limit =
        uint64_t(std::lround(std::max(0.0, options.seconds) / engine::Engine::kFixedStep));
    const int runs = std::max(1, options.runs);
    for (int run = 0; run < runs; ++run) {
        if (options.runs > 0) {
            const int wait = waits.range(0, 301);
            for (int i = 0; i < wait; ++i) {
                tick(eng);
            }
        }
        if (engine::Status st =
                run == 0 ? clickButton(eng, input, "Start button") : pressStart(eng, input);
            !st) {
            return finish(st.error());
        }
        watch.begin(limit, untilFinish);
        if (engine::Status st = clickItems(eng, input, options.clicks); !st) {
            return finish(st.error());
        }
        if (!untilFinish) {
            watch.limitStep = eng.stepCount() + limit;
        }
        if (eng.stepCount() >= watch.limitStep && !watch.done) {
            watch.snapshot(eng.stepCount());  // no time left (--seconds 0, or spent on clicks)
        }
        for (uint64_t guard = 0; !watch.done && guard <= limit * 4 + 10; ++guard) {
            tick(eng);
        }
        if (run == 0) {
            out.completed = watch.out.completed;
            out.seconds = watch.out.seconds;
            out.jointsBroken = watch.out.jointsBroken;
            out.peakLoad = watch.out.peakLoad;
            out.maxLoad = watch.out.maxLoad;
            out.firstBreak = watch.out.firstBreak;
            out.hash = watch.out.hash;
            out.failure = watch.out.failure;
            out.verdictSeen = watch.out.verdictSeen;
        }
        if (options.runs > 0) {
            out.runs.push_back(watch.out);
        }
        if (run + 1 < runs) {
            if (engine::Status st = pressStart(eng, input); !st) {
                return finish(st.error());
            }
        }
    }
    return finish(out);
}

}  // namespace play

namespace play {

std::vector<TappableItem> tappableItems(engine::Engine& eng) {
    std::vector<TappableItem> out;
    const std::vector<engine::UIInput*> inputs = uiInputs(eng);
    // While a full-screen ad holds the pointer only its own controls take a tap.
    const bool held = !pointerHolderName(eng).empty();
    for (engine::GameObject* root : eng.world().roots()) {
        for (engine::UIItem* item : root->getComponentsInChildren<engine::UIItem>(true)) {
            const engine::GameObject& o = item->gameObject();
            if (!o.activeInHierarchy() || moving(eng, o)) {
                continue;
            }
            for (const engine::UIInput* in : inputs) {
                Vec2 at;
                if ((held && !in->pointerHolder) || pressThrough(*in, *item, at) != Press::Taken) {
                    continue;
                }
                const auto* camera = in->gameObject().getComponent<engine::Camera>();
                TappableItem t{o.name(), at, at};
                if (const auto* box = o.getComponent<engine::BoxCollider3D>()) {
                    const engine::Mat4 m = o.localToWorldMatrix();
                    for (float sx : {-0.5f, 0.5f}) {
                        for (float sy : {-0.5f, 0.5f}) {
                            const Vec2 c = camera->worldToScreenPoint(m.transformPoint(
                                box->center + engine::Vec3{box->size.x * sx, box->size.y * sy, 0}));
                            t.min = {std::min(t.min.x, c.x), std::min(t.min.y, c.y)};
                            t.max = {std::max(t.max.x, c.x), std::max(t.max.y, c.y)};
                        }
                    }
                }
                out.push_back(std::move(t));
                break;
            }
        }
    }
    return out;
}

engine::Result<engine::Vec2> clickablePoint(engine::Engine& eng, const std::string& name) {
    if (!anyItemNamed(eng.world(), name)) {
        return Error{"scene " + engine::quoted(eng.sceneName()) + " has no UI item named " +
                     engine::quoted(name)};
    }
    const ClickTarget target = findClickable(eng, name);
    if (!target.reason.empty()) {
        return Error{engine::quoted(name) + " " + target.reason};
    }
    return target.at;
}

}  // namespace play
