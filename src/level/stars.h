#pragma once
// Stars for a completed level: 1 to 3 from how much of the level's allowance the bridge used,
// the best kept in the store per level, shown on the level-complete panel and on the level's
// button in the menu.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"
#include "shared/store_keys.h"

namespace engine {
class GameObject;
class SettingsStore;
}  // namespace engine

// The stars a bridge of used elements earns on a level that allows allowance of them and is
// solved with par (the shipped solution's count; 0 when unknown). Within par: 3. Past it, by
// the share of the spare allowance (allowance − par) the bridge spent: up to half of it 2,
// more 1. Without a par the share of the whole allowance counts: up to 1/2 is 3, up to 3/4 is
// 2, more is 1.
int starsFor(int used, int allowance, int par);

// The most elements a bridge may use and still earn stars (2 or 3) on that level: the
// thresholds of starsFor. Any other count of stars asks nothing (the allowance).
int mostFor(int stars, int allowance, int par);

// What the level-complete panel says of the stars: the elements used against the count that
// earns three ("4 used · 3 for ★★★"), and below three stars what the next one needs
// ("1 fewer for ★★"). used and forThree fill "{0}" and "{1}" of usedWords; the number fewer
// and the next stars fill those of nextWords.
std::string starsText(int used, int allowance, int par, const std::string& usedWords,
                      const std::string& nextWords);
inline constexpr const char* kStarsUsedKey = "stars_used";
inline constexpr const char* kStarsUsedEnglish = "{0} used · {1} for ★★★";
inline constexpr const char* kStarsNextKey = "stars_next";
inline constexpr const char* kStarsNextEnglish = "{0} fewer for {1}";

// The best stored for level n: 0 to 3 (a missing or bad value is 0).
int storedStars(const engine::SettingsStore& store, int levelNumber);
// Colours the children "Star 1" .. "Star 3" of row: earned ones as drawn, the rest dimmed.
void showStars(engine::GameObject& row, int stars);

// On the level-complete panel: when the level is completed it counts the placed elements,
// shows the stars ("Star left", "Star middle", "Star right" of its object) with what earned
// them (starsText, on its child "Stars text") and keeps the best under starsKey.
class LevelStars : public engine::Component {
  public:
    int par = 0;  // the shipped solution's elements (written by the level tool)

    // The stars of the last completion (0 before one).
    int stars() const { return stars_; }
    static void describe(engine::TypeBuilder<LevelStars>& t);

  protected:
    void onStart() override;

  private:
    void completed();
    int stars_ = 0;
};
