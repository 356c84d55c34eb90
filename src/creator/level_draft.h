#pragma once
// A level being made in the editor: a level description (docs/level-format.md) on a fixed
// canvas of grid cells, and the edits the editor's tools make on it, each one undo step.
//
// The ground is a height per grid column (a column without ground is water): drawing sets a run
// of columns to a height, water clears them, and the description's ground pieces are the runs
// of equal height. Big pivots, dropping platforms, the spawn and the flag sit on grid points.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class LevelDraft {
  public:
    // The canvas, in world units: columns from kLeft to kRight - 1, heights and points from
    // kLow to kHigh. It is the bounds of the level, wide enough for every screen's view.
    static constexpr int kLeft = -12, kRight = 24, kLow = -6, kHigh = 7;
    static constexpr int kBottom = -8, kTop = 8;
    static constexpr int kMaxPivots = 24, kMaxPlatforms = 8;
    static constexpr const char* kBackdrops[] = {"meadow", "dusk", "winter"};
    static constexpr int kVehicles = 4;  // Prefabs/Vehicles/Vehicle1 to 4

    // The level a new one starts from: ground either side of a gap, two pivots, the car.
    LevelDraft();
    // A description to edit (checked by the level loader first). Ground is taken to the grid;
    // what lies off the canvas is dropped, with the reason in problems.
    static LevelDraft fromDescription(const nlohmann::json& desc,
                                      std::vector<std::string>* problems);

    // The description as the level builder reads it.
    const nlohmann::json& description() const { return desc_; }

    // The tools. Each returns true when it changed the level (one undo step).
    // Ground over columns x0..x1 (either order) with its top at height top.
    bool drawGround(int x0, int x1, int top);
    // Water over columns x0..x1: no ground there.
    bool water(int x0, int x1);
    // A big pivot at (x, y); nothing when one is there or when the canvas holds kMaxPivots.
    bool placePivot(int x, int y);
    // Moves the big pivot at from to to; nothing when none is at from or one is at to.
    bool movePivot(int fromX, int fromY, int toX, int toY);
    // A dropping platform centred at (x, y).
    bool placePlatform(int x, int y);
    // The spawn stands on column x, the flag on column x: each over the ground there (or at
    // height y over water).
    bool setSpawn(int x, int y);
    bool setFlag(int x, int y);
    // Removes the pivot or platform at (x, y).
    bool erase(int x, int y);
    // kind: "rails", "props" or "ropes"; count clamped to 0..99.
    bool setAllowance(const std::string& kind, int count);
    bool setVehicle(int vehicle);
    bool setBackdrop(const std::string& backdrop);

    // Its author completed it with elements: it may be shared, at par with the fewest of its
    // completions since the last change. No undo step: the level is the same.
    void verify(int elements);
    bool verified() const { return desc_.contains("par"); }

    bool undo();
    bool redo();
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

    // The ground's top over column x (nothing: water).
    std::optional<int> groundAt(int x) const;
    int allowance(const std::string& kind) const;
    int vehicle() const { return desc_.value("vehicle", 1); }
    std::string backdrop() const { return desc_["backdrop"].get<std::string>(); }
    int pivotCount() const { return static_cast<int>(desc_["pivots"].size()); }

  private:
    nlohmann::json desc_;
    std::vector<std::optional<int>> ground_;  // per column from kLeft
    std::vector<nlohmann::json> undo_, redo_;

    // Runs change on a copy of the description: kept when it differs, with an undo step.
    template <class F>
    bool edit(F change);
    void writeGround(nlohmann::json& desc) const;
    void readGround();
    static bool onCanvas(int x, int y);
    int standY(int x, int y) const;
};
