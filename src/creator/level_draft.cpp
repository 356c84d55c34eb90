/*
 * Holds a level in two forms that must agree: a JSON description and a height per ground column.
 * The tools pass their change to edit(), which runs it on a copy of the description, has
 * writeGround() derive the ground pieces, the spawn and flag heights and the camera from the
 * columns, and adds an undo step only if the result differs. The undo and redo stacks hold
 * descriptions alone, so readGround() rebuilds the columns after each step. Loading uses
 * readGround() and then writeGround() to bring a description onto the grid. verify() writes the
 * par directly, outside the undo steps.
 */
#include "creator/level_draft.h"

#include <algorithm>
#include <cmath>

using nlohmann::json;

namespace {

constexpr double kSpawnLift = 0.55;  // the vehicle's spawn point over the ground it stands on
constexpr double kFlagLift = 1;
constexpr double kPlatformWidth = 1.7, kPlatformHeight = 0.2;

int columns() {
    return LevelDraft::kRight - LevelDraft::kLeft;
}

}  // namespace

// The columns start empty, which means water, and the heights of 0 for spawn and flag are
// placeholders: the writeGround() call at the end turns them into 0.55 and 1 and adds the ground
// pieces.
LevelDraft::LevelDraft() : ground_(static_cast<size_t>(columns())) {
    desc_ = {{"format", 1},
             {"backdrop", "meadow"},
             {"allowances", {{"rails", 4}, {"props", 2}, {"ropes", 0}}},
             {"pivots", json::array({json::array({0, 0}), json::array({6, 0})})},
             {"pieces", json::array()},
             {"spawn", json::array({-6, 0})},
             {"finish", json::array({12, 0})},
             {"bounds", json::array({kLeft, kRight, kBottom, kTop})},
             {"camera", json::array({3, 1})},
             {"vehicle", 1}};
    for (int x = kLeft; x < kRight; ++x) {
        // Columns 0 to 5 stay water, so the gap runs from x = 0 to x = 6, exactly between the two
        // pivots.
        if (x < 0 || x >= 6) {
            ground_[static_cast<size_t>(x - kLeft)] = 0;
        }
    }
    writeGround(desc_);
}

bool LevelDraft::onCanvas(int x, int y) {
    return x >= kLeft && x <= kRight && y >= kLow && y <= kHigh;
}

std::optional<int> LevelDraft::groundAt(int x) const {
    // A column beyond the canvas gives the same answer as water, so a caller that needs real
    // ground at the edge has to clamp x first, as standY() does.
    if (x < kLeft || x >= kRight) {
        return std::nullopt;
    }
    return ground_[static_cast<size_t>(x - kLeft)];
}

int LevelDraft::standY(int x, int y) const {
    // x = 24 is a valid grid point but not a column, so it takes the height of column 23.
    const auto g = groundAt(std::clamp(x, kLeft, kRight - 1));
    return g ? *g : y;
}

// The ground pieces from the columns: a piece per run of equal height; the spawn and the flag
// stand on what is under them now, and the first view looks between them.
void LevelDraft::writeGround(json& desc) const {
    json pieces = json::array();
    int n = 0;
    for (int x = kLeft; x < kRight;) {
        const auto top = groundAt(x);
        int end = x + 1;
        // Compares optionals, so neighbouring water columns form a run too, which is then skipped.
        // The starting level gives two pieces, from -12 to 0 and from 6 to 24; "to" is the first
        // column after the run.
        while (end < kRight && groundAt(end) == top) {
            ++end;
        }
        if (top) {
            pieces.push_back({{"kind", "ground"},
                              {"name", "Ground " + std::to_string(++n)},
                              {"from", x},
                              {"to", end},
                              {"top", *top}});
        }
        x = end;
    }
    // The old ground pieces are dropped because the columns have just replaced them; the other
    // pieces keep their order and follow the ground.
    for (const json& p : desc["pieces"]) {
        if (p["kind"] != "ground") {
            pieces.push_back(p);
        }
    }
    desc["pieces"] = std::move(pieces);
    // Both x values must already be whole numbers; fromDescription() rounds them and the tools
    // pass integers. Since the heights are worked out anew on each edit, raising the ground under
    // the spawn lifts the spawn within the same undo step.
    const int sx = desc["spawn"][0].get<int>(), fx = desc["finish"][0].get<int>();
    desc["spawn"] = json::array({sx, standY(sx, 0) + kSpawnLift});
    desc["finish"] = json::array({fx, standY(fx, 0) + kFlagLift});
    // Integer division keeps the camera on a whole x: a spawn at -6 and a flag at 12 give 3.
    desc["camera"] = json::array({(sx + fx) / 2, 1});
}

void LevelDraft::readGround() {
    std::fill(ground_.begin(), ground_.end(), std::nullopt);
    for (const json& p : desc_["pieces"]) {
        if (p["kind"] != "ground") {
            continue;
        }
        // Rounds both ends to the grid, so a piece from 2.4 to 5.6 covers columns 2 to 5. One
        // narrower than a cell can round to no columns at all and vanish.
        const int from = static_cast<int>(std::lround(p["from"].get<double>()));
        const int to = static_cast<int>(std::lround(p["to"].get<double>()));
        const int top =
            std::clamp(static_cast<int>(std::lround(p["top"].get<double>())), kLow, kHigh);
        // Where pieces overlap, the later one in the list sets the height.
        for (int x = std::max(from, kLeft); x < std::min(to, kRight); ++x) {
            ground_[static_cast<size_t>(x - kLeft)] = top;
        }
    }
}

// Starts from the given description and replaces what has to fit the grid. A "par" in it is kept,
// so a level that was verified stays verified until its first change. problems may be null.
LevelDraft LevelDraft::fromDescription(const json& desc, std::vector<std::string>* problems) {
    LevelDraft d;
    auto note = [&](const std::string& what) {
        if (problems) {
            problems->push_back(what);
        }
    };
    d.desc_ = desc;
    d.desc_.erase("level");
    d.desc_.erase("end");
    d.desc_.erase("tip");
    d.desc_.erase("tooHeavy");
    d.desc_["bounds"] = json::array({kLeft, kRight, kBottom, kTop});
    auto gridPoint = [&](const json& p, const std::string& where) -> std::optional<json> {
        const int x = static_cast<int>(std::lround(p[0].get<double>()));
        const int y = static_cast<int>(std::lround(p[1].get<double>()));
        if (!onCanvas(x, y)) {
            note(where + " lies off the canvas and is left out");
            return std::nullopt;
        }
        return json::array({x, y});
    };
    json pivots = json::array();
    for (size_t i = 0; i < desc["pivots"].size() && pivots.size() < size_t(kMaxPivots); ++i) {
        // The index in the note is the position in the given description, not in the shortened
        // list, so it points at the entry that was left out.
        if (auto p = gridPoint(desc["pivots"][i], "/pivots/" + std::to_string(i))) {
            pivots.push_back(*p);
        }
    }
    d.desc_["pivots"] = pivots;
    json pieces = json::array();
    for (size_t i = 0; i < desc["pieces"].size(); ++i) {
        const json& p = desc["pieces"][i];
        if (p["kind"] == "ground") {
            pieces.push_back(p);
        } else if (p.contains("at")) {
            if (auto at = gridPoint(p["at"], "/pieces/" + std::to_string(i))) {
                // Names of the editor's own, so none meets a ground piece's ("Ground 1").
                json q = p;
                q["at"] = *at;
                // The number is the piece's place in the new list, ground included: after two
                // ground pieces the first platform is "Platform 3". This keeps the names distinct
                // from one another.
                q["name"] = (p["kind"] == "platform" ? "Platform " : "Ledge ") +
                            std::to_string(pieces.size() + 1);
                // A ledge at 1.4 with its foot at 1.2 rounds down to 1, which puts the foot above
                // it.
                if (q.contains("foot") && q["foot"].get<double>() >= (*at)[1].get<double>()) {
                    q.erase("foot");  // on the grid the ledge rose to its foot
                }
                pieces.push_back(q);
            }
        }
    }
    d.desc_["pieces"] = pieces;
    for (const char* k : {"spawn", "finish"}) {
        const int x = static_cast<int>(std::lround(desc[k][0].get<double>()));
        // Only the column is kept; writeGround() below fills in the height.
        d.desc_[k] = json::array({std::clamp(x, kLeft, kRight - 1), 0});
    }
    // The order matters: writeGround() builds its pieces from the columns, so they have to be read
    // from the new description first or the default level's ground would replace it.
    d.readGround();
    d.writeGround(d.desc_);
    return d;
}

// change gets the copy of the description but may also write to ground_ directly, as drawGround()
// and water() do. That is why the columns are saved beforehand and put back on both ways out that
// return false.
template <class F>
bool LevelDraft::edit(F change) {
    json next = desc_;
    auto ground = ground_;
    if (!change(next)) {
        ground_ = std::move(ground);
        return false;
    }
    writeGround(next);
    // Compared before the par is erased, so an edit that ends where it began, such as setting the
    // spawn on its own column, keeps the par and adds no undo step.
    if (next == desc_) {
        ground_ = std::move(ground);
        return false;
    }
    // A changed level is a new level: its author has to complete it again before it is shared.
    next.erase("par");
    // The description goes on the stack with its par, so undoing back to a verified level brings
    // its verification back. A new edit ends the redo chain.
    undo_.push_back(std::move(desc_));
    redo_.clear();
    desc_ = std::move(next);
    return true;
}

bool LevelDraft::drawGround(int x0, int x1, int top) {
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    x0 = std::max(x0, kLeft);
    x1 = std::min(x1, kRight - 1);
    // Drawn ground stops one below the top grid row, at 6, though readGround() accepts 7 from a
    // loaded level.
    top = std::clamp(top, kLow, kHigh - 1);
    return edit([&](json&) {
        for (int x = x0; x <= x1; ++x) {
            ground_[static_cast<size_t>(x - kLeft)] = top;
        }
        // A stroke wholly beyond one side is empty after clamping: 30 to 35 becomes 30 to 23, and
        // nothing changes.
        return x0 <= x1;
    });
}

bool LevelDraft::water(int x0, int x1) {
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    x0 = std::max(x0, kLeft);
    x1 = std::min(x1, kRight - 1);
    return edit([&](json&) {
        for (int x = x0; x <= x1; ++x) {
            ground_[static_cast<size_t>(x - kLeft)] = std::nullopt;
        }
        return x0 <= x1;
    });
}

namespace {

// The pointer leads into the array and is good only until pivots are added or removed.
json* pivotAt(json& desc, int x, int y) {
    for (json& p : desc["pivots"]) {
        if (p[0] == x && p[1] == y) {
            return &p;
        }
    }
    return nullptr;
}

}  // namespace

bool LevelDraft::placePivot(int x, int y) {
    return edit([&](json& d) {
        if (!onCanvas(x, y) || pivotAt(d, x, y) || d["pivots"].size() >= size_t(kMaxPivots)) {
            return false;
        }
        d["pivots"].push_back(json::array({x, y}));
        return true;
    });
}

bool LevelDraft::movePivot(int fromX, int fromY, int toX, int toY) {
    return edit([&](json& d) {
        json* p = pivotAt(d, fromX, fromY);
        // Dropping a pivot on its own point finds the pivot itself there, so it counts as no
        // change.
        if (!p || !onCanvas(toX, toY) || pivotAt(d, toX, toY)) {
            return false;
        }
        *p = json::array({toX, toY});
        return true;
    });
}

bool LevelDraft::placePlatform(int x, int y) {
    return edit([&](json& d) {
        int count = 0, n = 0;
        for (const json& p : d["pieces"]) {
            if (p["kind"] == "platform") {
                ++count;
                if (p["at"][0] == x && p["at"][1] == y) {
                    return false;
                }
                // The lowest free number, so names stay unique after an erase.
                const std::string name = p["name"].get<std::string>();
                // Reads the number after the last space and keeps the highest: with "Platform 1"
                // and "Platform 3" present the new one becomes "Platform 4".
                n = std::max(n, std::atoi(name.c_str() + name.find_last_of(' ') + 1));
            }
        }
        if (!onCanvas(x, y) || count >= kMaxPlatforms) {
            return false;
        }
        d["pieces"].push_back({{"kind", "platform"},
                               {"name", "Platform " + std::to_string(n + 1)},
                               {"at", json::array({x, y})},
                               {"size", json::array({kPlatformWidth, kPlatformHeight})}});
        return true;
    });
}

bool LevelDraft::setSpawn(int x, int /*y*/) {
    return edit([&](json& d) {
        // The 0 is a placeholder; writeGround() sets the height from the column before edit()
        // compares.
        d["spawn"] = json::array({std::clamp(x, kLeft, kRight - 1), 0});
        return true;
    });
}

bool LevelDraft::setFlag(int x, int /*y*/) {
    return edit([&](json& d) {
        d["finish"] = json::array({std::clamp(x, kLeft, kRight - 1), 0});
        return true;
    });
}

bool LevelDraft::erase(int x, int y) {
    return edit([&](json& d) {
        json& pivots = d["pivots"];
        // A pivot goes before a piece at the same point, and one call removes one thing. Ground
        // has no "at", so it is not matched here; water() is what clears it.
        for (auto it = pivots.begin(); it != pivots.end(); ++it) {
            if ((*it)[0] == x && (*it)[1] == y) {
                pivots.erase(it);
                return true;
            }
        }
        json& pieces = d["pieces"];
        for (auto it = pieces.begin(); it != pieces.end(); ++it) {
            if (it->contains("at") && (*it)["at"][0] == x && (*it)["at"][1] == y) {
                pieces.erase(it);
                return true;
            }
        }
        return false;
    });
}

int LevelDraft::allowance(const std::string& kind) const {
    return desc_["allowances"].value(kind, 0);
}

bool LevelDraft::setAllowance(const std::string& kind, int count) {
    if (kind != "rails" && kind != "props" && kind != "ropes") {
        return false;
    }
    return edit([&](json& d) {
        d["allowances"][kind] = std::clamp(count, 0, 99);
        return true;
    });
}

bool LevelDraft::setVehicle(int vehicle) {
    return edit([&](json& d) {
        d["vehicle"] = std::clamp(vehicle, 1, kVehicles);
        return true;
    });
}

bool LevelDraft::setBackdrop(const std::string& backdrop) {
    if (std::find(std::begin(kBackdrops), std::end(kBackdrops), backdrop) == std::end(kBackdrops)) {
        return false;
    }
    return edit([&](json& d) {
        d["backdrop"] = backdrop;
        return true;
    });
}

bool LevelDraft::undo() {
    if (undo_.empty()) {
        return false;
    }
    redo_.push_back(std::move(desc_));
    desc_ = std::move(undo_.back());
    undo_.pop_back();
    // The stacks hold no columns; without this the next edit would write the ground of the level
    // just left into the restored one.
    readGround();
    return true;
}

bool LevelDraft::redo() {
    if (redo_.empty()) {
        return false;
    }
    undo_.push_back(std::move(desc_));
    desc_ = std::move(redo_.back());
    redo_.pop_back();
    readGround();
    return true;
}

void LevelDraft::verify(int elements) {
    const int par = std::clamp(elements, 0, 999);
    // Keeps the lowest: completions with 7, 5 and 9 elements leave a par of 5.
    desc_["par"] = desc_.contains("par") ? std::min(desc_["par"].get<int>(), par) : par;
}
