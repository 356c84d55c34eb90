#include "app/play.h"
#include "platform/data/json_util.h"
#include "platform/data/resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "constructions/element_kind.h"
#include "constructions/pool.h"
#include "level/gui_events.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/input/scripted_input.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"
#include "platform/toolkit/ui_item.h"
#include "platform/tween/tween.h"

namespace play {

namespace {

using json = nlohmann::json;
using engine::Error;
using engine::Vec2;

// Frames a drawn stroke takes to go from its start to its end.
constexpr int kDragSteps = 8;
// The most frames a queued gesture may take; a timeline never runs longer.
constexpr int kTimelineGuard = 10000;

// The keys a stroke of kind needs; an empty list for an unknown kind.
std::vector<std::string> keysOf(const std::string& kind) {
    const std::optional<ElementKind> k = parseElementKind(kind);
    if (!k) {
        return {};
    }
    if (*k == ElementKind::Remove) {
        return {"at"};
    }
    return {"from", "to"};
}

const char* buttonFor(const std::string& kind) {
    return elementKindInfo(parseElementKind(kind).value_or(ElementKind::Remove)).button;
}

// "Rail", "Prop", "Rope" or "Remove": the kinds a stroke may name, for error messages.
std::string kindChoices() {
    std::string out;
    for (size_t i = 0; i < kElementKinds.size(); ++i) {
        if (i > 0) {
            out += i + 1 == kElementKinds.size() ? " or " : ", ";
        }
        out += std::string("\"") + kElementKinds[i].name + "\"";
    }
    return out;
}

int countHinges(const engine::World& world) {
    size_t n = 0;
    for (engine::GameObject* root : world.roots()) {
        n += root->getComponentsInChildren<engine::HingeJoint2D>().size();
    }
    return static_cast<int>(n);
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
    if (auto unknown = engine::unknownKey(doc, {"vehicle", "strokes"})) {
        return engine::dataError(label, unknown->pointer(""), unknown->problem);
    }
    if (auto it = doc.find("vehicle"); it != doc.end()) {
        if (!it->is_number_integer() || it->get<int64_t>() < 0 ||
            it->get<int64_t>() > std::numeric_limits<int>::max()) {
            return engine::dataError(label, "/vehicle", "expected a vehicle number, 0 or more");
        }
        out.vehicle = static_cast<int>(it->get<int64_t>());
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
        const std::vector<std::string> keys = keysOf(s.kind);
        if (keys.empty()) {
            return engine::dataError(
                label, at + "/kind",
                "unknown kind \"" + s.kind + "\" (expected " + kindChoices() + ")");
        }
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
        eng.frame(engine::Engine::kFixedStep);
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
        std::string what = "scene \"";
        what += eng.sceneName();
        what += "\" has no ";
        if (camera) {
            what += "object named \"";
            what += name;
            what += "\"";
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

// Where the item named name can be clicked now, through which UI camera; else why not.
ClickTarget findClickable(engine::Engine& eng, const std::string& name) {
    ClickTarget out{{}, "is inactive"};
    const std::vector<engine::UIInput*> inputs = [&] {
        std::vector<engine::UIInput*> all;
        for (engine::GameObject* root : eng.world().roots()) {
            for (engine::UIInput* in : root->getComponentsInChildren<engine::UIInput>()) {
                if (in->live() && in->gameObject().getComponent<engine::Camera>()) {
                    all.push_back(in);
                }
            }
        }
        return all;
    }();
    for (engine::GameObject* root : eng.world().roots()) {
        // Switched-off items too: the object's own activity decides below.
        for (engine::UIItem* item : root->getComponentsInChildren<engine::UIItem>(true)) {
            const engine::GameObject& o = item->gameObject();
            if (o.name() != name || !o.activeInHierarchy()) {
                continue;
            }
            // A switched-off item (a locked level) is shown and can be tapped; the tap does
            // nothing, as it does for a player.
            const bool switchedOff = !item->live();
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
                const auto* camera = in->gameObject().getComponent<engine::Camera>();
                const Vec2 at = camera->worldToScreenPoint(clickPoint(o));
                const Vec2 screen = camera->screenSize();
                if (!(at.x >= 0 && at.y >= 0 && at.x < screen.x && at.y < screen.y)) {
                    continue;
                }
                const engine::UIItem* hit = in->itemAt(at);
                if (hit != item && !(switchedOff && hit == nullptr)) {
                    out.reason =
                        "is covered by another control or has no collider on layer "
                        "\"GUI\"";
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
    for (long i = 0; i < frames; ++i) {
        eng.frame(engine::Engine::kFixedStep);
    }
}

}  // namespace

engine::Status clickItem(engine::Engine& eng, engine::ScriptedInput& input,
                         const std::string& name) {
    const long limit = std::lround(kClickWait / engine::Engine::kFixedStep);
    ClickTarget target;
    for (long frame = 0;; ++frame) {
        if (!anyItemNamed(eng.world(), name)) {
            return Error{"--click \"" + name + "\": scene \"" + eng.sceneName() +
                         "\" has no UI item of that name"};
        }
        target = findClickable(eng, name);
        if (target.reason.empty() || frame >= limit) {
            break;
        }
        eng.frame(engine::Engine::kFixedStep);
    }
    if (!target.reason.empty()) {
        return Error{"--click \"" + name + "\": not clickable within 30 s of game time (it " +
                     target.reason + ")"};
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

engine::Status drawSolution(engine::Engine& eng, engine::ScriptedInput& input,
                            const Solution& solution) {
    for (const Stroke& s : solution.strokes) {
        if (engine::Status st = clickButton(eng, input, buttonFor(s.kind)); !st) {
            return st;
        }
        const engine::Camera* camera = engine::mainCamera(eng.world());
        if (!camera) {
            return Error{"scene \"" + eng.sceneName() +
                         "\" has no camera on an object tagged \"MainCamera\""};
        }
        if (parseElementKind(s.kind) == ElementKind::Remove) {
            input.tap(camera->worldToScreenPoint({s.at.x, s.at.y, 0}));
        } else {
            input.press(camera->worldToScreenPoint({s.from.x, s.from.y, 0}))
                .moveTo(camera->worldToScreenPoint({s.to.x, s.to.y, 0}), kDragSteps)
                .release();
        }
        playQueued(eng, input);
    }
    return {};
}

engine::Status startLevel(engine::Engine& eng, engine::ScriptedInput& input,
                          const std::string& level, std::optional<int> vehicle,
                          bool useLoadedScene) {
    if (vehicle) {
        eng.store().setInt("Vehicle", *vehicle);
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

engine::Result<PlayOutcome> play(engine::Engine& eng, const PlayOptions& options) {
    engine::ScriptedInput input;
    if (engine::Status s = startLevel(eng, input, options.level,
                                      options.vehicle ? options.vehicle : options.solution.vehicle,
                                      options.useLoadedScene);
        !s) {
        return s.error();
    }
    // The level's components started in that first frame, and the broadcaster was emptied by
    // the load, so the completion is listened for only now.
    bool completed = false;
    double completedAt = 0;
    const std::string completeEvent(
        GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
    eng.events().addListener(completeEvent, {nullptr, {}, "play", [&] {
                                                 completedAt = completed ? completedAt : eng.time();
                                                 completed = true;
                                             }});

    auto finish = [&](engine::Result<PlayOutcome> r) {
        eng.events().removeListener(completeEvent, {}, "play");
        eng.removeSystem(&input);
        return r;
    };

    if (engine::Status st = drawSolution(eng, input, options.solution); !st) {
        return finish(st.error());
    }

    PlayOutcome out;
    out.level = eng.sceneName();
    out.vehicle = eng.store().getInt("Vehicle", 0);
    out.elements = countPlaced(eng.world());
    if (engine::Status st = clickButton(eng, input, "Start button"); !st) {
        return finish(st.error());
    }
    const int hingesAtStart = countHinges(eng.world());
    const double startTime = eng.time();
    if (engine::Status st = clickItems(eng, input, options.clicks); !st) {
        return finish(st.error());
    }
    // With clicks the run is the player's to end: it lasts its time even past the finish.
    const bool untilFinish = options.clicks.empty();
    const long limit = std::lround(std::max(0.0, options.seconds) / engine::Engine::kFixedStep);
    for (long i = 0; i < limit && !(completed && untilFinish); ++i) {
        eng.frame(engine::Engine::kFixedStep);
    }
    out.completed = completed;
    out.seconds = (completed ? completedAt : eng.time()) - startTime;
    out.jointsBroken = std::max(0, hingesAtStart - countHinges(eng.world()));
    return finish(out);
}

}  // namespace play
