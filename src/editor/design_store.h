#pragma once
// The player's edits of one level's bridge, kept in the settings store under "Design<n>":
// written at every change (over the text last seen only, so a design that another copy of the
// game stored meanwhile is never overwritten by one built without seeing it), drawn again,
// element by element through the bridge's placement rule, when the level opens; and the
// editor's Clear, Undo and Redo, each written once done.

#include <functional>
#include <optional>
#include <string>

class Bridge;
namespace engine {
class SettingsStore;
}

class DesignEdits {
  public:
    using Report = std::function<void(const std::string& problem)>;

    // Opens levelNumber's design in store and draws it into bridge; what does not fit the level
    // is left out and reported, and a text that cannot be read is kept aside under
    // "Design<n>Bad". Until then nothing is written.
    void open(engine::SettingsStore& store, int levelNumber, Bridge& bridge, Report report);
    // The bridge changed: what it holds now is written, unless that is what was last seen.
    void changed(const Bridge& bridge);
    // Clear, and an undo or redo step (Bridge::undo, Bridge::redo), on bridge when there is
    // one; each written when it did something.
    void clear(Bridge* bridge);
    void step(Bridge* bridge, bool (Bridge::*what)(std::string&));

  private:
    engine::SettingsStore* store_ = nullptr;
    std::string key_;
    Report report_;
    // The design text this copy of the game last read or wrote (nothing: no key).
    std::optional<std::string> seen_;
};
