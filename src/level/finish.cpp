#include "level/finish.h"

#include <string>

#include "level/global_vars.h"
#include "level/vehicle.h"
#include "platform/engine/engine.h"
#include "shared/gui_events.h"

void Finish::describe(engine::TypeBuilder<Finish>& t) {
    t.field("triggered", &Finish::triggered);
    t.field("vehicle", &Finish::vehicle);
    t.field("timer", &Finish::timer);
    t.field("output", &Finish::output);
    t.resourceField("sting", &Finish::sting);
}

void Finish::onTriggerEntered(engine::ComponentId otherCollider) {
    engine::Component* other = world().component(otherCollider);
    if (!other) {
        return;
    }
    const engine::GameObject& part = other->gameObject();
    const bool wheel = part.compareTag("Wheel");
    if (!wheel && !part.compareTag("Motor") && !part.compareTag("Vehicle")) {
        return;
    }
    // The tag marks the vehicle's parts as well as its root; the root is the one with Vehicle.
    vehicle = {};
    for (engine::GameObject* o : world().findAllWithTag("Vehicle")) {
        if (Vehicle* v = o->destroying() ? nullptr : o->getComponent<Vehicle>()) {
            vehicle = engine::Ref<Vehicle>(v);
            break;
        }
    }
    if (Vehicle* v = vehicle.get()) {
        v->breaks();
    } else {
        report_.error(*this, "Finish",
                      "\"" + part.name() +
                          "\" arrived but no object tagged \"Vehicle\" carries a "
                          "Vehicle; nothing to brake");
    }
    if (wheel) {
        // The second wheel, or a bounce back over the line, restarts the countdown quietly.
        if (!active_ && !sting.empty() && soundEffectsOn(engine().store())) {
            engine().audio().playOneShot(sting, part.position());
        }
        time_ = timer;
        active_ = true;
    }
}

// Counted in fixed steps, so a completion lands on the same step whatever the frame times.
void Finish::onFixedUpdate() {
    time_ -= float(engine::Engine::kFixedStep);
    // time_ keeps falling while nothing is pending, so active_ is what limits completion to once
    // per arming.
    if (time_ <= 0 && active_) {
        complete();
    }
}

void Finish::complete() {
    engine::GameObject* scripts = world().find("Scripts");
    GlobalVars* vars = scripts ? scripts->getComponent<GlobalVars>() : nullptr;
    if (vars && vars->watchingReplay) {
        // A replay shows the panel again, for the way on, and saves nothing.
    } else if (vars) {
        vars->load();
        vars->save();
    } else {
        report_.error(*this, "Finish",
                      "no GlobalVars on an object named \"Scripts\"; the level's progress is not "
                      "saved");
    }
    active_ = false;
    using GameEvents::GUIEvents;
    engine().events().broadcast(GameEvents::eventName(GUIEvents::HideLevelInterface));
    engine().events().broadcast(GameEvents::eventName(GUIEvents::ShowLevelComplete));
}
