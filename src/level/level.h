#pragma once
// The level controller: shows the level number and the allowances, spawns the
// chosen vehicle, and switches the level between build mode and run mode.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "constructions/element_kind.h"
#include "constructions/report_once.h"
#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"
#include "platform/devaids/overlay.h"

namespace engine {
class TextMesh;
}
class GlobalVars;
class Pool;
class SmoothFollow;
class Vehicle;

// Tells the performance overlay the placed elements and the mode (OverlaySource).
class Level : public engine::Component, public engine::OverlaySource {
  public:
    // The template spawned when the chosen vehicle's template cannot be loaded.
    static constexpr const char* kFallbackVehicle = "Prefabs/Vehicles/Vehicle1";

    engine::Ref<engine::TextMesh> levelText;
    engine::Ref<engine::TextMesh> railText;
    engine::Ref<engine::TextMesh> propText;
    engine::Ref<engine::TextMesh> ropeText;
    bool endLevel = false;
    int levelNumber = 1;
    int rails = 0;  // allowances the editor spends and gives back
    int props = 0;
    int ropes = 0;
    engine::Ref<SmoothFollow> follow;
    // The allowances of kinds whose slot the fields above do not name (a kind added to the kind
    // table), "slot count" each: "cables 2".
    std::vector<std::string> otherAllowances;

    // Creates the chosen vehicle ("Vehicle" in the store, 0 when absent) at the "Respawn"
    // point; falls back to kFallbackVehicle when that template cannot be loaded.
    void spawnCar();
    // The build/run switch, bound to the start button.
    void startLevel();
    // Calls call with the new mode (true: a run) at the end of every switch, for as long as
    // owner lives: what shows a run follows the switch rather than keeping a copy of the mode.
    void onRunSwitch(engine::Component& owner, std::function<void(bool running)> call);
    // Replaces the vehicle by a fresh one at the spawn point.
    void reSpawnCar();
    // Loads the next level's scene; nothing on the last level.
    void nextLevel();
    // The element-kind buttons: what the editor does with the next drag. A kind with none left
    // is not taken (the next drag would place nothing): the selection stays and the refusal is
    // counted in refusedTool, for the editor to shake the button and say why.
    void setRail();
    void setProp();
    void setRope();
    void setRemove();
    // The button of any kind of the kind table: the word it is stored as ("Cable").
    void setBuildKind(const std::string& kind);
    // Removes the "NextLevel" registration.
    void OnDeactivate();

    // The last kind refused by the buttons above, and how many refusals there have been (a
    // watcher shows each new one once); building is false for one refused during a run.
    struct RefusedTool {
        ElementKind kind = ElementKind::Rail;
        int count = 0;
        bool building = true;
    };
    const RefusedTool& refusedTool() const { return refused_; }

    // What is left of the allowance kind spends; nothing for Remove, which spends none. The
    // bridge's model keeps the count (in the fields above for the kinds they name).
    std::optional<int> allowance(ElementKind kind) const;
    // One element of kind placed or removed: the allowance goes down or up by one and its
    // text shows the new number. Nothing for Remove.
    void spendAllowance(ElementKind kind);
    void giveBackAllowance(ElementKind kind);

    // The vehicle now in the scene, or nullptr; valid for this call.
    Vehicle* vehicle() const;
    // Why the last spawn is not the chosen vehicle (its template could not be loaded or
    // built, so Vehicle1 or nothing stands in), naming the template; empty when it is.
    const std::string& vehicleProblem() const { return vehicleProblem_; }
    engine::SceneFacts overlayFacts() const override;
    static void describe(engine::TypeBuilder<Level>& t);

  protected:
    void onCreated() override;
    void onStart() override;

  private:
    engine::Ref<engine::TextMesh> findText(const std::string& objectName, bool onChildren);
    void setBuildType(ElementKind kind);
    // The field of an allowance slot ("rails") and of its text; both null for a slot the level
    // has no field for.
    struct Counter {
        int Level::*count;
        engine::Ref<engine::TextMesh> Level::*text;
    };
    static Counter counter(const std::string& slot);
    // The pool on this object, whose bridge keeps the allowances; nullptr without one.
    Pool* pool() const;
    // Lets the bridge count in the fields above and show what it counts.
    void bindAllowances();
    // Gives the bridge the counts of otherAllowances.
    void takeOtherAllowances(Pool& pool);
    void showAllowance(ElementKind kind, int now);
    void error(const std::string& problem) { report_.error(*this, "Level", problem); }

    void tellRunSwitch(bool running);
    struct RunListener {
        engine::Ref<engine::Component> owner;
        std::function<void(bool)> call;
    };
    std::vector<RunListener> runListeners_;

    engine::Ref<Vehicle> vehicle_;
    engine::ObjectRef vehicleRoot_;  // the spawned copy, destroyed on respawn
    std::string vehicleProblem_;
    RefusedTool refused_;
    engine::Ref<GlobalVars> globalVars_;
    std::vector<engine::ObjectRef> planes_;
    // The texts of the kinds the fields above do not name.
    std::vector<std::pair<ElementKind, engine::Ref<engine::TextMesh>>> otherTexts_;
    ReportOnce report_;
};
