#pragma once
// The player's own levels, in the settings store: "CreatedLevels" lists their numbers ("1,4"),
// and "CreatedLevel<n>" holds each one as a JSON text {"name": …, "level": DESCRIPTION}. A
// level whose description holds a par has been completed by its author ("verified") and may
// be shared.
//
// A stored value is outside input: a list or a level that cannot be read is reported with its
// key and left out, never overwritten (a new level takes a number whose key is free).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class SettingsStore;
}

inline constexpr size_t kMaxSavedLevels = 50;
inline constexpr size_t kMaxLevelNameBytes = 40;

struct SavedLevel {
    int id = 0;
    std::string name;
    nlohmann::json level;  // a checked description

    bool verified() const { return level.contains("par"); }
};

class SavedLevels {
  public:
    using Report = std::function<void(const std::string& problem)>;

    SavedLevels(engine::SettingsStore& store, Report report);

    // Every level that can be read, in the list's order; each one that cannot is reported.
    std::vector<SavedLevel> load() const;
    // One level by number; nothing (reported) when it is absent or cannot be read.
    std::optional<SavedLevel> get(int id) const;
    // Stores a new level under a free number and lists it; nothing when the list is full.
    std::optional<int> add(const std::string& name, const nlohmann::json& level);
    // Writes the level (and name) of a listed number.
    void put(const SavedLevel& level);
    void remove(int id);

    // The name a new level gets: "My level 1", "My level 2"… (the first not taken).
    std::string freshName(const std::string& stem) const;

    static std::string key(int id);
    // The player's bridge on level id, "CreatedDesign<id>".
    static std::string designKey(int id);
    // A test-play of level id draws its own bridge: what designKey holds goes to the key the
    // level scene reads ("Design0"), and back when the test-play ends.
    void lendDesign(int id);
    void keepDesign(int id);

  private:
    engine::SettingsStore& store_;
    Report report_;

    std::vector<int> ids() const;
    void writeIds(const std::vector<int>& ids);
};

// A level's name as stored: control characters dropped, cut to kMaxLevelNameBytes on a
// character boundary; an empty one becomes fallback.
std::string cleanLevelName(const std::string& name, const std::string& fallback);
