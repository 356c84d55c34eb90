#pragma once
// The bridge of one level as one model: the kinds (the kind table), what the level still
// allows of each kind, the placed elements under their pool keys, the rule that decides
// whether an element is kept (on the grid, within its kind's reach, against the allowance, no
// duplicate), what a removal takes, the undo history, and the joints a run makes, which follow
// from the geometry alone, never from the order the bridge was drawn in. The Pool owns it;
// the level, the editor and the tools go through it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "constructions/commit_element.h"
#include "constructions/element_kind.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"

class Construction;
class Pool;
namespace engine {
class GameObject;
}

// One element as a player draws it: its kind and its two ends (world units).
struct Stroke {
    ElementKind kind = ElementKind::Rail;
    engine::Vec2 from;
    engine::Vec2 to;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

// The scene's own allowance counters (the level's fields), by slot name. A slot the scene has
// no counter for is kept by the model.
struct AllowanceCounters {
    std::function<int*(const std::string& slot)> counter;
    // The allowance of kind changed to now: the scene shows it.
    std::function<void(ElementKind kind, int now)> changed;
};

class Bridge {
  public:
    explicit Bridge(Pool& pool) : pool_(pool) {}
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // The grid every end lies on (world units); the editor's gridSize.
    float gridSize = 1;

    // --- Allowances, indexed by kind.
    void bindCounters(AllowanceCounters counters) { counters_ = std::move(counters); }
    // What is left of the allowance kind spends; nothing for a kind that spends none.
    std::optional<int> allowance(ElementKind kind) const;
    void setAllowance(ElementKind kind, int count);
    void spend(ElementKind kind) { change(kind, -1); }
    void giveBack(ElementKind kind) { change(kind, +1); }

    // --- The placed elements.
    // Every placed element in key order, skipping empty entries. problem, when given, learns of
    // entries that cannot be read (a count beyond the table, an entry without a Construction).
    std::vector<Construction*> placed(std::string* problem = nullptr) const;
    // The placed elements as strokes, in key order: what the design keeps.
    std::vector<Stroke> strokes() const;
    // The first end of a placed element within radius of point (x and y only), by key, begin
    // before end; nothing when none is.
    std::optional<engine::Vec3> endNear(engine::Vec3 point, float radius) const;
    // Where a press at point starts an element: the first of bigPivots within radius (in array
    // order, not the nearest), else the first placed end (endNear), rounded to the grid; nothing
    // when neither is in reach. x and y only.
    std::optional<engine::Vec3> pivotNear(const std::vector<engine::ObjectRef>& bigPivots,
                                          engine::Vec3 point, float radius, float grid) const;
    // The kind of a placed element (its root's tag); nothing for anything else.
    static std::optional<ElementKind> kindOf(const engine::GameObject& element);

    // --- Drawing an element: the editor's drag and release, and placing a stroke whole.
    // A new element of kind at from (its template instantiated, its z its zLevel), or nullptr
    // with problem saying why.
    Construction* make(ElementKind kind, engine::Vec3 from, std::string& problem);
    // Turns and stretches c from from to to, as a drag step does.
    void shape(Construction& c, engine::Vec3 from, engine::Vec3 to) const;
    // Where a drag's free end stops: end, or where the line from start towards end leaves the
    // square of half side reach around start, on the grid, when end lies farther than reach
    // from the press point in x or y. atLongest tells whether it stopped.
    engine::Vec3 withinReach(engine::Vec3 start, engine::Vec3 press, engine::Vec3 end, float reach,
                             bool& atLongest) const;
    // What letting go of c, drawn from from to to, would do.
    CommitOutcome outcome(const Construction& c, engine::Vec2 from, engine::Vec2 to) const;
    // Lets go of c: kept, it is built, gets the next key, spends one of kind and is an edit
    // that can be undone; otherwise it is destroyed. Returns what was done.
    CommitOutcome commit(Construction& c, ElementKind kind, engine::Vec2 from, engine::Vec2 to);
    // Places s whole as the editor would; an empty text when it was kept, else why not. With a
    // key whose entry is empty, the element goes back under that key, so the bridge keeps its
    // order. Not an edit of its own (a stored design, or an undo), so it makes no placing sound.
    std::string place(const Stroke& s, int key = -1);

    // --- Removing.
    // The placed element that the first collider at point belonging to one is part of, taken
    // away (an edit); false when there is none.
    bool removeAt(engine::Vec2 point);
    // Every placed element at once, each giving its allowance back; one edit. False when there
    // was none.
    bool clear();

    // --- Undo and redo. Each returns false when there is nothing to do; problem names an edit
    // that could not be done whole (the rest of it is done).
    bool undo(std::string& problem);
    bool redo(std::string& problem);
    size_t undoDepth() const { return undo_.size(); }
    size_t redoDepth() const { return redo_.size(); }

    // --- The run.
    // Both directions of the build/run switch first: every element's editing box goes for the
    // run (removeCollider) and its bodies are held still.
    void holdForSwitch();
    // Makes the run's structure. The same strokes drawn in any order make the same one: the
    // physics world is rebuilt with the elements in geometry order, every element enters it
    // before any joint is made, and the joints follow in geometry order (joinForRun).
    void joinForRun();
    // Back to build mode: every element where it was drawn, without the run's joints.
    void restoreAll();

  private:
    struct Edit {
        bool placed = true;  // a placement, or a removal
        std::vector<Stroke> strokes;
        std::vector<int> keys;  // each stroke's pool key
    };
    int* counter(ElementKind kind);
    const int* counter(ElementKind kind) const;
    void change(ElementKind kind, int delta);
    void record(Edit e);
    bool apply(const Edit& e, bool forward, std::string& problem);
    // Takes the last edit of from, does it (forward) or takes it back, and keeps it in to.
    bool move(std::vector<Edit>& from, std::vector<Edit>& to, bool forward, std::string& problem);
    // Takes entry k away, giving its allowance back.
    void removeEntry(size_t k);
    // Removes the newest placed element of s's kind between its two points.
    bool removeStroke(const Stroke& s);

    Pool& pool_;
    AllowanceCounters counters_;
    // The allowances of slots the scene keeps no counter for.
    std::vector<std::pair<std::string, int>> ownCounters_;
    std::vector<Edit> undo_;
    std::vector<Edit> redo_;
};

// The elements in geometry order (Construction::before): the order a run's structure is made
// in, so the same drawing makes the same joints however it was drawn.
std::vector<Construction*> inGeometryOrder(std::vector<Construction*> elements);
// Makes the run's structure: every element enters the world first, so each sees every
// neighbour whatever the order they were drawn in, then each, in geometry order, joins its
// neighbours and is freed (createPivots). The elements must be the level's placed ones.
void joinForRun(const std::vector<Construction*>& elements);
