#pragma once
// The player's design of one level in the settings store, under "Design<n>": written at every
// change of the bridge (over the text last seen only, so a design that another copy of the
// game stored meanwhile is never overwritten by one built without seeing it), and drawn again,
// element by element through the bridge's placement rule, when the level opens.

#include <functional>
#include <optional>
#include <string>

class Bridge;
namespace engine {
class SettingsStore;
}

class DesignStore {
  public:
    using Report = std::function<void(const std::string& problem)>;

    // levelNumber's design in store; problems go to report.
    DesignStore(engine::SettingsStore& store, int levelNumber, Report report);

    // Writes what bridge holds now, unless that is what was last seen.
    void save(const Bridge& bridge);
    // Draws the stored design into bridge; what does not fit the level is left out and
    // reported, and a text that cannot be read is kept aside under "Design<n>Bad".
    void restore(Bridge& bridge);

  private:
    engine::SettingsStore& store_;
    std::string key_;
    Report report_;
    // The design text this copy of the game last read or wrote (nothing: no key).
    std::optional<std::string> seen_;
};
