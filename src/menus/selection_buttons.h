#pragma once
// The entries of the level and vehicle lists. Each decides once, when it starts, from the
// stored progress ("Levels", and the skips) whether it can be used; a locked one is drawn
// faded with its lock mark, and a tap on it chooses nothing but says what unlocks it. A
// vehicle too heavy for the level chosen is drawn faded with its "Too heavy" line, and a tap on
// it says so. The choices travel to the level scene under "Level" and "Vehicle".

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/data/event_list.h"
#include "platform/data/registry.h"
#include "platform/toolkit/ui_item.h"

namespace engine {
class UIItem;
class TextMesh;
}  // namespace engine

// What a locked button's sliced sprite is tinted with: faded, as every unusable button is.
inline constexpr engine::Color kLockedColor = engine::kUnusableTint;

// A label that shows a text for a while: what unlocks a tapped locked button, a vehicle just
// unlocked. It sits on the label's object (a CanvasText, clear until shown); each show
// replaces the one before and starts its time afresh.
class TimedHint : public engine::Component {
  public:
    static constexpr double kSeconds = 2.5;

    void show(const std::string& text, double seconds = kSeconds);
    // The text shown now; empty when hidden.
    std::string shown() const;
    static void describe(engine::TypeBuilder<TimedHint>& t);

  protected:
    void onStart() override;

  private:
    engine::Routine hideAfter(double seconds);
};

// The word under key in the player's language with "{n}" replaced by n; english (with the
// same placeholder) when the scene has no table or the table lacks the key.
std::string lockText(const engine::World& world, const std::string& key, const char* english,
                     int n);

class LevelButton : public engine::Component {
  public:
    engine::ObjectRef output;  // carries the menu's MessageController
    int level = 1;
    engine::Ref<engine::UIItem> b;
    engine::ObjectRef lockHint;  // a TimedHint: what a tap on the locked button shows

    // Open when level is 1, when "Levels" exists and is at least level - 1, or when level - 1
    // was skipped.
    bool unlocked() const;
    // Writes level under "Level" and slides the level list out and the vehicle list in, whose
    // newly unlocked vehicles are then announced. A locked button says which level opens it.
    void clickButton();

    static void describe(engine::TypeBuilder<LevelButton>& t);

  protected:
    void onStart() override;
};

// The best stars of level (from the store) on its button's "Stars" row; the row stays hidden
// until the level has been completed.
class LevelButtonStars : public engine::Component {
  public:
    int level = 1;
    static void describe(engine::TypeBuilder<LevelButtonStars>& t);

  protected:
    void onStart() override;
};

class VehicleButton : public engine::Component {
  public:
    engine::ObjectRef output;  // unused; kept for scene data
    int vehicle = 1;
    int levelsPass = 0;  // completed levels the vehicle needs
    int levels = 0;      // progress as read at start (a fresh install counts as 1)
    engine::Ref<engine::UIItem> b;
    engine::Ref<engine::TextMesh> text;
    engine::EventList OnClick;
    engine::ObjectRef lockHint;  // a TimedHint: what a tap on the locked button shows, and the
                                 // announcement of a newly unlocked vehicle
    std::vector<int> tooHeavy;   // the levels the vehicle is too heavy for

    // Writes vehicle under "Vehicle", loads "Level" + the stored "Level" at the end of the
    // frame, then runs OnClick. A locked button says how many levels unlock it; a vehicle too
    // heavy for the stored "Level" says that, and neither chooses anything.
    void clickButton();
    bool unlocked() const { return open_; }
    bool tooHeavyFor(int level) const;
    // Whether the button is drawn as too heavy: open, and too heavy for the level last shown.
    bool shownTooHeavy() const { return heavy_; }
    // Draws the button for level: an open vehicle too heavy for it faded with its "Too heavy"
    // line (in place of its "New" mark), any other as before. A locked one stays locked.
    void showFor(int level);
    // showFor(level) on every vehicle button under list: the list comes in for that level.
    static void showAllFor(engine::GameObject& list, int level);
    // Open now, and locked on a fresh install, and not yet announced: the vehicle list shows
    // its "New" mark until the menu is left.
    bool isNew() const { return new_; }
    // The vehicle list has come into view: a new vehicle not yet announced is announced (once
    // ever, kept in the store under "VehicleAnnounced<N>"). Returns whether it was.
    bool announce();
    // announce() on every vehicle button under list, in hierarchy order; several new ones
    // share one announcement.
    static void announceAll(engine::GameObject& list);

    static void describe(engine::TypeBuilder<VehicleButton>& t);

  protected:
    void onStart() override;

  private:
    bool open_ = true;
    bool new_ = false;
    bool announced_ = false;
    bool heavy_ = false;
    engine::Color tint_;  // the key's own colour, back once no longer faded
};
