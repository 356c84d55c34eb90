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
#include "shared/store_keys.h"

namespace engine {
class SettingsStore;
}

// A stored switch: "True" or "False" in any letter case, surrounding blanks ignored;
// nothing for any other text.
std::optional<bool> readSwitchWord(std::string_view stored);

// A switch as the game reads it from the store. A missing key keeps current; so does a text that
// is no switch word, and problem then names the store file, the key and the text. Nothing of
// ours writes such a text, so the game keeps what it has rather than guess.
struct StoredSwitch {
    bool on;
    std::string problem;  // empty when the stored text was fine or absent
};
StoredSwitch readStoredSwitch(const engine::SettingsStore& store, std::string_view key,
                              bool current);

// The progress in the store: the int under "Levels" (a whole real reads as one), or a text of
// decimal digits, perhaps with a point and zeros ("12", "12.0": a store edited by hand or
// written by another build) read as its number; nothing when absent or unreadable.
std::optional<int> readStoredProgress(const engine::SettingsStore& store);
// Moves a "Levels" value that readStoredProgress cannot read (another type, other text) to
// "LevelsBad", or to "LevelsBad2", "LevelsBad3"… when that is taken, so writing progress loses
// nothing; returns the key it went to, empty when nothing moved.
std::string keepUnreadableProgress(engine::SettingsStore& store);

// Whether level n was skipped (its own key, "Skipped<n>") rather than completed: a level
// completed since (within the stored progress) counts as completed.
bool levelSkipped(const engine::SettingsStore& store, int levelNumber);
// Whether the level list opens level n: level 1 always; any level up to one past the stored
// progress; a skipped level and the one after it.
bool levelOpen(const engine::SettingsStore& store, int levelNumber);

class GlobalVars : public SoundSwitch {
  public:
    // The sound-effects switch in a fresh scene.
    static constexpr bool kSoundsAtStart = true;

    int level = 1;
    int vehicle = 1;  // kept for scene data; the chosen vehicle lives in the store
    bool levelStart = false;
    // The run shown is a slow replay: watching, not playing, so its completion writes nothing
    // to the store (set by the run view, not by scenes).
    bool watchingReplay = false;
    std::vector<std::string> constructionTypes{elementKindName(ElementKind::Rail),
                                               elementKindName(ElementKind::Prop)};
    std::string buildType = elementKindName(ElementKind::Rail);
    std::string currentCar = "Vehicle1";
    std::vector<engine::ObjectRef> bigPivotsList;
    std::vector<engine::ObjectRef> pivotsList;
    int levelsSkip = 5;
    int levelsPass = 0;
    bool sounds = kSoundsAtStart;
    bool music = true;

    // Reads progress, switches and the skip allowance from the store, each when its key is
    // present.
    void load();
    // Writes the sound and music switches only, in one transaction: a switch is no progress.
    void saveSwitches();
    // Writes progress (only when level ≥ levelsPass, and never below what the store holds:
    // a lower number would lose levels the player has unlocked; raised in the store, so what
    // another copy of the game stored meanwhile stays; an unreadable stored value is first kept
    // aside by keepUnreadableProgress), both switches and the skip allowance, in one transaction.
    void save();
    // Records that level was skipped, under its own key: progress ("Levels") stays, so the
    // skipped level is not completed, yet the level list opens the one after it. A level
    // already within the stored progress needs no record.
    void saveSkip();

    bool soundsOn() const override { return sounds; }

    static void describe(engine::TypeBuilder<GlobalVars>& t);

  protected:
    void onCreated() override { load(); }

  private:
    bool readSwitch(const char* key, bool current);
};
