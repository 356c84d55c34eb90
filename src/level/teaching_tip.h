#pragma once
// The first levels teach what is new in them: a short line (on the first level with a hand
// that drags from one pivot to the other), shown once — the store keeps which tips the player
// has seen — and again from the pause menu. It goes at a tap, at its Got it button, or, for the
// hand, at the first element the player places; it hides while a run lasts and with the level's
// controls.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

class GlobalVars;

namespace engine {
class SettingsStore;
}

// The tips kept under kTipsKey. A value that is no list of names gives none and says why in
// problem (naming the store and the key); an absent key is no problem.
struct SeenTips {
    std::vector<std::string> names;
    std::string problem;
};
SeenTips readSeenTips(const engine::SettingsStore& store);
// Adds name to the tips kept, over whatever another copy of the game stored meanwhile. A bad
// value is moved aside first (kTipsKey + "Bad", or the first free "Bad<N>"); the returned text
// says where, empty when nothing was moved.
std::string keepTipSeen(engine::SettingsStore& store, const std::string& name);

class TeachingTip : public engine::Component {
  public:
    // How long the hand takes to press, drag, hold and lift, seconds; it then starts again.
    static constexpr float kHandCycle = 2.6f;

    std::string tip;         // its name in the store: "drag", "prop", …
    engine::ObjectRef card;  // the line and its Got it button, among the level's controls
    engine::ObjectRef hand;  // the hand in the level (none for a line alone)
    engine::ObjectRef from;  // the pivots the hand drags between, followed as they stand
    engine::ObjectRef to;
    // While this is shown (a control that stands where the card does), the card steps aside.
    engine::ObjectRef giveWay;
    // True: only the Got it button or a placed element ends it; a new player's first try is
    // often a tap on a pivot, which must not take the hand away.
    bool untilPlaced = false;

    // The Got it button: the tip goes and is kept as seen.
    void gotIt();
    // The pause menu's "Show the tip again": the tip comes back (the hand until the next
    // element placed), whether or not it was seen.
    void showAgain();
    // True while the tip is up (it may be hidden for a run or by the pause menu meanwhile).
    bool shown() const { return shown_; }
    // Where the hand's fingertip is at time t of its cycle, as a share of the way from `from`
    // to `to` (0 to 1), and how opaque it is.
    static float handShare(float t);
    static float handAlpha(float t);

    static void describe(engine::TypeBuilder<TeachingTip>& t);

  protected:
    void onStart() override;
    void onLateUpdate() override;

  private:
    void dismiss();
    void place();
    int placedCount() const;
    // Whether the level is in run mode (its game state's levelStart, beside this component).
    bool running() const;
    engine::Ref<GlobalVars> vars_;
    bool shown_ = false;
    bool pressedWhileShown_ = false;
    int placedBefore_ = 0;
    float time_ = 0;
};
