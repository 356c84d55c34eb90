/*
 * Runs one level from scene start to the next scene. onStart binds the allowance counts, finds the
 * texts, GlobalVars and planes, and spawns the vehicle; startLevel then flips between build and
 * run mode according to GlobalVars::levelStart, replacing the vehicle in both directions and
 * telling the run listeners last. Allowances are counted by the pool's bridge, which reaches back
 * into this object's fields through the callbacks of bindAllowances; without a Pool the level
 * counts in those fields itself. Missing scene objects are mostly reported and worked around
 * rather than stopping the level.
 */
#include "level/level.h"

#include <charconv>
#include <string>

#include "constructions/pool.h"
#include "level/global_vars.h"
#include "level/plane_construction.h"
#include "level/smooth_follow.h"
#include "level/vehicle.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/toolkit/sprites.h"
#include "shared/gui_events.h"
#include "shared/store_keys.h"
#include "shared/text_table.h"

namespace {

// Shared by onStart and OnDeactivate, so the listener is removed from the same event it was added
// to.
const std::string kNextLevel(GameEvents::eventName(GameEvents::GUIEvents::NextLevel));

}  // namespace

void Level::describe(engine::TypeBuilder<Level>& t) {
    t.field("endLevel", &Level::endLevel);
    t.field("levelNumber", &Level::levelNumber);
    t.field("rails", &Level::rails);
    t.field("props", &Level::props);
    t.field("ropes", &Level::ropes);
    t.field("follow", &Level::follow);
    t.field("otherAllowances", &Level::otherAllowances);
    t.op("spawnCar", &Level::spawnCar);
    t.op("startLevel", &Level::startLevel);
    t.op("reSpawnCar", &Level::reSpawnCar);
    t.op("nextLevel", &Level::nextLevel);
    t.op("setRail", &Level::setRail);
    t.op("setProp", &Level::setProp);
    t.op("setRope", &Level::setRope);
    t.op("setRemove", &Level::setRemove);
    t.op("setBuildKind", &Level::setBuildKind);
    t.op("OnDeactivate", &Level::OnDeactivate);
}

Vehicle* Level::vehicle() const {
    return vehicle_.get();
}

// With onChildren the text may sit below the named object, as for the labels of the kind buttons.
// A failed search is reported and gives an empty ref, which callers must test before use.
engine::Ref<engine::TextMesh> Level::findText(const std::string& objectName, bool onChildren) {
    engine::GameObject* o = world().find(objectName);
    engine::TextMesh* text = nullptr;
    if (o) {
        text = onChildren ? o->getComponentInChildren<engine::TextMesh>()
                          : o->getComponent<engine::TextMesh>();
    }
    if (!text) {
        error(std::string(o ? "no TextMesh on \"" : "no object named \"") + objectName +
              "\"; its text is not shown");
    }
    return engine::Ref<engine::TextMesh>(text);
}

Pool* Level::pool() const {
    return gameObject().getComponent<Pool>();
}

void Level::bindAllowances() {
    Pool* p = pool();
    if (!p) {
        return;
    }
    // The callbacks are kept by the bridge, so they hold a ref instead of this: once the level is
    // gone they find nothing and return.
    const engine::Ref<Level> self(this);
    p->bridge().bindCounters({[self](const std::string& slot) -> int* {
                                  Level* l = self.get();
                                  const Counter c = counter(slot);
                                  // Slot "rails" gives the address of this level's rails field, so
                                  // the bridge counts directly in it; a slot without a field gives
                                  // nullptr.
                                  return l && c.count ? &(l->*c.count) : nullptr;
                              },
                              [self](ElementKind kind, int now) {
                                  if (Level* l = self.get()) {
                                      l->showAllowance(kind, now);
                                  }
                              }});
}

void Level::onCreated() {
    // Without a pool this does nothing; onStart binds again before it hands over otherAllowances.
    bindAllowances();
}

void Level::takeOtherAllowances(Pool& p) {
    for (size_t i = 0; i < otherAllowances.size(); ++i) {
        const std::string& entry = otherAllowances[i];
        const size_t blank = entry.find(' ');
        // With no blank in the entry, find gives npos and substr takes the whole text as the slot;
        // the count then stays -1 and the entry is refused below.
        const std::string slot = entry.substr(0, blank);
        int count = -1;
        if (blank != std::string::npos) {
            const char* end = entry.data() + entry.size();
            const auto [stop, ec] = std::from_chars(entry.data() + blank + 1, end, count);
            // The number must reach the end of the entry: "cables 2" gives 2, while "cables 2x", a
            // second blank before the digit or a number too big for int gives -1. "cables -3"
            // reads as -3 and is refused by the same test below.
            count = ec == std::errc() && stop == end ? count : -1;
        }
        const ElementKindInfo* kind = nullptr;
        for (const ElementKindInfo& k : KindTable::current().rows()) {
            // The loop does not stop at a match, so if several placeable kinds share a slot, the
            // last row wins.
            kind = k.placeable() && k.allowance == slot ? &k : kind;
        }
        const std::string at = std::string("otherAllowances/")
                                   .append(std::to_string(i))
                                   .append(" \"")
                                   .append(entry)
                                   .append("\": ");
        if (count < 0) {
            error(at + "expected a slot and a count of 0 or more (\"cables 2\"); left out");
        } else if (!kind || counter(slot).count) {
            error(at + (kind ? "the level's own field keeps this slot" : "no kind spends it") +
                  "; left out");
        } else {
            // Reached only for a slot that some placeable kind spends and that has no field here,
            // so one count never has two sources.
            p.bridge().setAllowance(kind->kind, count);
        }
    }
}

void Level::onStart() {
    // Must come before the texts are filled below, where allowance asks the bridge for its
    // numbers.
    bindAllowances();
    if (Pool* p = pool()) {
        takeOtherAllowances(*p);
    }
    levelText = findText("Level number text", false);
    // Emptied first, so a second start would not leave two entries for one kind.
    otherTexts_.clear();
    for (const ElementKindInfo& kind : KindTable::current().rows()) {
        if (!kind.placeable()) {
            continue;
        }
        engine::Ref<engine::TextMesh> text = findText(kind.button, true);
        // A kind whose slot has a field puts its text in the matching member, "rails" in railText;
        // other kinds are listed by kind for showAllowance to search.
        if (const Counter c = counter(kind.allowance); c.text) {
            this->*c.text = text;
        } else {
            otherTexts_.emplace_back(kind.kind, text);
        }
    }

    if (endLevel) {
        // The last level has no scene to go on to, so its button goes; nextLevel also ignores the
        // event there.
        if (engine::GameObject* next = world().find("Next button")) {
            world().destroy(*next);
        } else {
            error("the last level has no object named \"Next button\" to take away");
        }
    }

    if (levelText) {
        const TextTable* table = findTextTable(world());
        // A missing table and an empty word both end in the English word, so level 3 then reads
        // "Level: 3".
        std::string word = table ? table->text("level") : std::string();
        levelText->setText((word.empty() ? std::string("Level") : word) + ": " +
                           std::to_string(levelNumber));
    }
    for (const ElementKindInfo& kind : KindTable::current().rows()) {
        // Runs once the texts are known, since showAllowance writes only to those found. A kind
        // that spends nothing has no value here and is passed over.
        if (const std::optional<int> left = allowance(kind.kind)) {
            showAllowance(kind.kind, *left);
        }
    }

    engine::GameObject* scripts = world().find("Scripts");
    globalVars_ = engine::Ref<GlobalVars>(scripts ? scripts->getComponent<GlobalVars>() : nullptr);
    if (globalVars_) {
        // GlobalVars starts at level 1 in a fresh scene, so it must be told which level this is.
        globalVars_->level = levelNumber;
    } else {
        error("no GlobalVars on an object named \"Scripts\"; the level cannot switch modes");
    }

    spawnCar();

    planes_.clear();
    for (engine::GameObject* plane : world().findAllWithTag("Plane")) {
        planes_.push_back(plane->ref());
    }

    engine().events().addListener(kNextLevel,
                                  engine::listener(*this, "nextLevel", [this] { nextLevel(); }));
}

void Level::spawnCar() {
    // No choice stored yet (a fresh store) means the first vehicle; only a stored number that
    // has no template is worth a line.
    const engine::SettingsStore& store = engine().store();
    // A stored 3 gives "Prefabs/Vehicles/Vehicle3". The number is not checked here; one without a
    // template fails to load and takes the fallback below.
    std::string path = store.hasKey(kVehicleKey) ? "Prefabs/Vehicles/Vehicle" +
                                                       std::to_string(store.getInt(kVehicleKey, 0))
                                                 : std::string(kFallbackVehicle);
    auto def = engine().loader().loadTemplate(path);
    // Describes the latest spawn only, so an earlier failure must not linger.
    vehicleProblem_.clear();
    if (!def) {
        // Written before path is replaced by the fallback, so it names the template the player
        // chose even when the fallback then loads.
        vehicleProblem_ =
            "vehicle template \"" + path + "\" cannot be loaded (" + def.error().message + ")";
    }
    // When the chosen path is the fallback itself, a second load is not tried and the test below
    // ends the spawn.
    if (!def && path != kFallbackVehicle) {
        // A vehicle number from another build, or a damaged template: keep the level playable.
        error("vehicle template \"" + path + "\" cannot be loaded (" + def.error().message +
              "); spawning \"" + kFallbackVehicle + "\" instead");
        path = kFallbackVehicle;
        def = engine().loader().loadTemplate(path);
    }
    if (!def) {
        error("vehicle template \"" + path + "\" cannot be loaded (" + def.error().message +
              "); no vehicle");
        return;
    }

    // The template's own place is used only when no respawn point is found.
    engine::Vec3 at = (*def)->position;
    if (engine::GameObject* respawn = world().findWithTag("Respawn")) {
        at = respawn->position();
    } else {
        error("no object tagged \"Respawn\"; the vehicle stands where its template puts it");
    }
    auto made = engine().instantiate(path, at, (*def)->rotation);
    if (!made) {
        error("vehicle template \"" + path + "\" cannot be built (" + made.error().message + ")");
        // An earlier load problem is kept, because it explains why the chosen vehicle is absent;
        // this one concerns its replacement.
        if (vehicleProblem_.empty()) {
            vehicleProblem_ =
                "vehicle template \"" + path + "\" cannot be built (" + made.error().message + ")";
        }
        return;
    }
    engine::GameObject* root = made->get();
    // Kept apart from vehicle_, so that reSpawnCar can also remove a copy that has no Vehicle.
    vehicleRoot_ = root->ref();
    vehicle_ = engine::Ref<Vehicle>(root->getComponent<Vehicle>());
    if (!vehicle_) {
        error("vehicle template \"" + path + "\" has no Vehicle on its root; it cannot drive");
        if (vehicleProblem_.empty()) {
            vehicleProblem_ = "vehicle template \"" + path + "\" has no Vehicle on its root";
        }
    }

    engine::GameObject* torso = root->findChild("Torso");
    if (!torso) {
        error("vehicle template \"" + path +
              "\" has no child named \"Torso\"; the camera cannot follow it");
    }
    if (SmoothFollow* f = follow.get()) {
        // Without a torso the camera gets an empty ref rather than keeping the one from the
        // previous vehicle.
        f->vehicle = torso ? torso->ref() : engine::ObjectRef();
    } else {
        error("follow is not set or gone; the camera does not follow the vehicle");
    }
}

void Level::reSpawnCar() {
    // The whole copy goes, even one whose template lacked a Vehicle.
    if (engine::GameObject* old = vehicleRoot_.get()) {
        // Out of the world at once, so the fresh vehicle never meets the old one's bodies in
        // the physics step before the end of the frame removes them.
        old->setActive(false);
        world().destroy(*old);
    }
    // spawnCar can return early, so both refs are emptied first; vehicle() then gives nullptr
    // instead of the copy just destroyed.
    vehicleRoot_ = {};
    vehicle_ = {};
    spawnCar();
}

engine::SceneFacts Level::overlayFacts() const {
    engine::SceneFacts facts;
    // Quietly: the overlay asks often, and placed() reports a broken pool already.
    if (const Pool* pool = gameObject().getComponent<Pool>()) {
        for (const engine::ObjectRef& o : pool->constructions) {
            // An element already destroyed may still have an entry in the list, so only refs that
            // resolve are counted.
            facts.elements += o.get() ? 1 : 0;
        }
    }
    if (const GlobalVars* vars = globalVars_.get()) {
        facts.running = vars->levelStart;
    }
    return facts;
}

void Level::startLevel() {
    // Checked before anything changes: the mode is kept in GlobalVars, and without it there is no
    // telling which way to switch.
    GlobalVars* vars = globalVars_.get();
    if (!vars) {
        error("no GlobalVars on an object named \"Scripts\"; the level cannot switch modes");
        return;
    }
    SmoothFollow* camera = follow.get();
    Pool* elements = pool();
    if (elements) {
        std::string problem;
        // Called for its problem text alone; the result is not used, and a problem is reported
        // without stopping the switch.
        elements->bridge().placed(&problem);
        if (!problem.empty()) {
            error(problem);
        }
        // Stands ahead of the mode test, so it applies on the way into a run and on the way back.
        elements->bridge().holdForSwitch();
    } else {
        error("no Pool on this object; the run has no bridge");
    }

    auto eachPlane = [this](void (PlaneConstruction::*step)()) {
        // The step is UnFreeze for a run and Restore for building. A plane that has been destroyed
        // is passed over without a word; one that lacks the component is reported.
        for (const engine::ObjectRef& ref : planes_) {
            engine::GameObject* plane = ref.get();
            PlaneConstruction* p = plane ? plane->getComponent<PlaneConstruction>() : nullptr;
            if (p) {
                (p->*step)();
            } else if (plane) {
                error("\"" + plane->name() +
                      "\" is tagged \"Plane\" but has no "
                      "PlaneConstruction; skipped");
            }
        }
    };

    // levelStart still holds the mode being left: false means a run begins now, true means it
    // ends.
    if (!vars->levelStart) {
        if (camera) {
            camera->runStarts();
        }
        vars->levelStart = true;
        // Same bridge, same run: a vehicle fresh from its template (not one caught mid-bounce
        // after waiting in build mode) in a physics world rebuilt in object order, so nothing
        // of earlier runs or of the wait before this one reaches the outcome. The bridge's
        // elements go in geometry order, not drawing order, in the world as in its joints.
        reSpawnCar();
        if (elements) {
            elements->bridge().joinForRun();
        } else if (auto* physics = engine().system<engine::Physics2D>()) {
            // Without a pool there is no bridge to join, so the physics world is rebuilt with an
            // empty list.
            physics->rebuildWorld({});
        }
        eachPlane(&PlaneConstruction::UnFreeze);
        // Asked for only now, because reSpawnCar has replaced the vehicle; a pointer taken at the
        // top would belong to the old copy.
        if (Vehicle* v = vehicle_.get()) {
            v->run();
        } else {
            error("no vehicle to drive");
        }
        // Last, so listeners find the vehicle, bridge and planes already switched.
        tellRunSwitch(true);
        return;
    }

    // From here on the run ends: elements and planes are restored before a fresh vehicle is put at
    // the spawn point, which is not told to run.
    vars->levelStart = false;
    if (elements) {
        elements->bridge().restoreAll();
    }
    eachPlane(&PlaneConstruction::Restore);
    reSpawnCar();
    // Comes after reSpawnCar, so spawnCar has already set the camera's vehicle for the fresh copy.
    if (camera) {
        camera->runEnds();
    }
    tellRunSwitch(false);
}

void Level::onRunSwitch(engine::Component& owner, std::function<void(bool running)> call) {
    // The owner is held by ref, so registering does not need a matching removal: tellRunSwitch
    // drops entries whose owner is gone.
    runListeners_.push_back({engine::Ref<engine::Component>(&owner), std::move(call)});
}

void Level::tellRunSwitch(bool running) {
    std::erase_if(runListeners_, [](const RunListener& l) { return !l.owner.get(); });
    // A copy: a listener may add another.
    const std::vector<RunListener> listeners = runListeners_;
    for (const RunListener& l : listeners) {
        // Tested again although dead owners were just erased, since a listener called earlier in
        // this loop may have destroyed this one's owner.
        if (l.owner.get()) {
            l.call(running);
        }
    }
}

void Level::nextLevel() {
    if (endLevel) {
        return;
    }
    // Level 3 loads "Level4"; the name is built from levelNumber, so scene names must follow this
    // pattern.
    engine().loadScene("Level" + std::to_string(levelNumber + 1));
}

Level::Counter Level::counter(const std::string& slot) {
    // The slots the scenes name by these fields; the kind table says which kind spends which.
    static constexpr std::pair<const char*, Counter> kFields[] = {
        {"rails", {&Level::rails, &Level::railText}},
        {"props", {&Level::props, &Level::propText}},
        {"ropes", {&Level::ropes, &Level::ropeText}},
    };
    for (const auto& [name, c] : kFields) {
        // slot is a std::string, so this compares the text and not the pointers.
        if (slot == name) {
            return c;
        }
    }
    // Callers test count or text for null before using the pair, since reading through a null
    // member pointer is undefined.
    return {nullptr, nullptr};
}

std::optional<int> Level::allowance(ElementKind kind) const {
    // The bridge also knows the slots that have no field here, so it is asked first. Without it,
    // only rails, props and ropes have a count, and other kinds give nothing.
    if (const Pool* p = pool()) {
        return p->bridge().allowance(kind);
    }
    const Counter c = counter(elementKindInfo(kind).allowance);
    return c.count ? std::optional<int>(this->*c.count) : std::nullopt;
}

void Level::showAllowance(ElementKind kind, int now) {
    engine::TextMesh* text = nullptr;
    if (const Counter c = counter(elementKindInfo(kind).allowance); c.text) {
        text = (this->*c.text).get();
    }
    for (const auto& [k, t] : otherTexts_) {
        // The list holds only kinds without a field, so a match here replaces a null text;
        // otherwise the text found above stays.
        text = k == kind ? t.get() : text;
    }
    if (text) {
        text->setText(std::to_string(now));
    }
}

void Level::spendAllowance(ElementKind kind) {
    if (Pool* p = pool()) {
        // The number on screen follows through the second callback of bindAllowances, so it is not
        // written here.
        p->bridge().spend(kind);
    } else if (const Counter c = counter(elementKindInfo(kind).allowance); c.count) {
        // Nothing here stops the count at 0; callers must ask allowance first, as setBuildType
        // does for the buttons.
        showAllowance(kind, --(this->*c.count));
    }
}

void Level::giveBackAllowance(ElementKind kind) {
    if (Pool* p = pool()) {
        p->bridge().giveBack(kind);
    } else if (const Counter c = counter(elementKindInfo(kind).allowance); c.count) {
        showAllowance(kind, ++(this->*c.count));
    }
}

void Level::setBuildType(ElementKind kind) {
    GlobalVars* vars = globalVars_.get();
    // With 1 left the kind is taken, with 0 it is refused. Remove has no allowance, so it passes
    // this test.
    if (const std::optional<int> left = allowance(kind); left && *left < 1) {
        // The new count is worked out from the old value before the assignment, so it rises by one
        // with each refusal, even of the same kind, and a watcher can tell them apart. Without
        // GlobalVars the refusal counts as made while building.
        refused_ = {kind, refused_.count + 1, !(vars && vars->levelStart)};
        return;
    }
    if (vars) {
        // Kept as the kind's word, not the enum, since buildType is a string.
        vars->buildType = elementKindName(kind);
    } else {
        error("no GlobalVars on an object named \"Scripts\"; the element kind is not kept");
    }
}

void Level::setRail() {
    setBuildType(ElementKind::Rail);
}

void Level::setProp() {
    setBuildType(ElementKind::Prop);
}

void Level::setRope() {
    setBuildType(ElementKind::Rope);
}

void Level::setRemove() {
    setBuildType(ElementKind::Remove);
}

void Level::setBuildKind(const std::string& kind) {
    // A word outside the table changes neither the selection nor refusedTool; it is only reported.
    if (const std::optional<ElementKind> k = parseElementKind(kind)) {
        setBuildType(*k);
    } else {
        error(std::string("setBuildKind: \"")
                  .append(kind)
                  .append("\" is no kind of the kind table; the kind stays"));
    }
}

void Level::OnDeactivate() {
    // The label must equal the one given in onStart, where it is "nextLevel", unlike the event's
    // own name.
    engine().events().removeListener(kNextLevel, id(), "nextLevel");
}
