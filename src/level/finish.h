#pragma once
// The goal of a level, on a 2D trigger collider. A vehicle part touching it
// brakes the vehicle; a wheel also starts the countdown, at whose end progress
// is saved and the level-complete panel is called up.

#include <string>

#include "constructions/report_once.h"
#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

class Vehicle;

class Finish : public engine::Component {
  public:
    bool triggered = false;        // kept for scene data; not used
    engine::Ref<Vehicle> vehicle;  // the vehicle found on the last arrival
    float timer = 0;               // seconds from a wheel's arrival to completion
    engine::ObjectRef output;      // kept for scene data; not used
    // Clip played once, when sound effects are on, as a wheel reaches the flag and the
    // countdown starts; empty plays nothing.
    std::string sting;

    // True while a completion is counting down.
    bool pending() const { return active_; }

    // A collider entered the trigger: "Wheel", "Motor" and "Vehicle" brake the vehicle, and a
    // "Wheel" (re)starts the countdown at timer.
    void onTriggerEntered(engine::ComponentId otherCollider) override;
    static void describe(engine::TypeBuilder<Finish>& t);

  protected:
    void onFixedUpdate() override;

  private:
    void complete();
    float time_ = 0;
    bool active_ = false;
    ReportOnce report_;
};
