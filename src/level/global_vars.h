#pragma once
// The game state of one scene: level number, build or run mode, the element
// kind to place next, progress and the two sound switches. It lives on the
// "Scripts" object; progress and switches move to and from the settings store.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "constructions/element_kind.h"
#include "constructions/sound_switch.h"
#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

// A stored switch: "True" or "False" in any letter case, surrounding blanks ignored;
// nothing for any other text.
std::optional<bool> readSwitchWord(std::string_view stored);

class GlobalVars : public SoundSwitch {
  public:
    int level = 1;
    int vehicle = 1;  // kept for scene data; the chosen vehicle lives in the store
    bool levelStart = false;
    std::vector<std::string> constructionTypes{elementKindName(ElementKind::Rail),
                                               elementKindName(ElementKind::Prop)};
    std::string buildType = elementKindName(ElementKind::Rail);
    std::string currentCar = "Vehicle1";
    std::vector<engine::ObjectRef> bigPivotsList;
    std::vector<engine::ObjectRef> pivotsList;
    int levelsSkip = 5;
    int levelsPass = 0;
    bool sounds = true;
    bool music = true;

    // Reads progress, switches and the skip allowance from the store. Progress and the
    // switches are read only when all three of their keys are present.
    void load();
    // Writes progress (only when level ≥ levelsPass), both switches and the skip allowance,
    // in one transaction.
    void save();

    bool soundsOn() const override { return sounds; }

    static void describe(engine::TypeBuilder<GlobalVars>& t);

  protected:
    void onCreated() override { load(); }

  private:
    bool readSwitch(const char* key, bool current);
};
