/*
 * Turns drawn strokes into placed elements in the pool and back again, keeping the allowances and
 * the edit history in step. A drag goes through make, shape and withinReach and ends in commit; a
 * stored design or an undone edit goes through place, which checks, builds and commits in one
 * call. Removals end in removeEntry, which empties an entry without shifting the others, so the
 * pool keys held by the history stay usable. commit, removeAt and clear record edits, while undo
 * and redo replay them through place and removeStroke, which record nothing. For a run the
 * elements are sorted by geometry before the physics world is rebuilt and joined.
 */
#include "constructions/bridge.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "constructions/construction.h"
#include "constructions/pool.h"
#include "constructions/utils.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using Quillmarsh::Utils;

namespace {
// An element has no direction here: one drawn from (0,0) to (3,0) also matches a stroke from (3,0)
// to (0,0).
bool joins(const Construction& c, Vec2 a, Vec2 b) {
    return (samePoint(c.beginPivotPos, a) && samePoint(c.endPivotPos, b)) ||
           (samePoint(c.beginPivotPos, b) && samePoint(c.endPivotPos, a));
}
}  // namespace

// --- Allowances

const int* Bridge::counter(ElementKind kind) const {
    // The scene's counter wins; the model's own is searched only when the scene binds no lookup or
    // answers null for the slot. Slots are matched by name, so kinds whose rows name the same slot
    // share one number. Null means either that the kind spends nothing or that its slot has no
    // count yet; allowance tells the two apart.
    const ElementKindInfo* row = KindTable::current().info(kind);
    if (!row || row->allowance.empty()) {
        return nullptr;
    }
    if (counters_.counter) {
        if (const int* c = counters_.counter(row->allowance)) {
            return c;
        }
    }
    for (const auto& [slot, count] : ownCounters_) {
        if (slot == row->allowance) {
            return &count;
        }
    }
    return nullptr;
}

int* Bridge::counter(ElementKind kind) {
    if (const int* c = std::as_const(*this).counter(kind)) {
        return const_cast<int*>(c);
    }
    // No count exists yet. A kind with a slot gets one starting at 0, so writing to an allowance
    // nobody has set still works.
    const ElementKindInfo* row = KindTable::current().info(kind);
    if (!row || row->allowance.empty()) {
        return nullptr;
    }
    // Points into the vector, so it holds only until another slot is added; callers use it at once
    // and don't keep it.
    return &ownCounters_.emplace_back(row->allowance, 0).second;
}

std::optional<int> Bridge::allowance(ElementKind kind) const {
    const ElementKindInfo* row = KindTable::current().info(kind);
    if (!row || row->allowance.empty()) {
        return std::nullopt;
    }
    // A slot that nobody has counted yet reads as 0 left, unlike the empty result above, which
    // means the kind has no allowance at all.
    const int* c = counter(kind);
    return c ? *c : 0;
}

void Bridge::setAllowance(ElementKind kind, int count) {
    // A kind without a slot is ignored. For the others the number is written first and reported
    // after, so a listener that reads the allowance back sees the new value; counts the model
    // keeps itself are reported too.
    if (int* c = counter(kind)) {
        *c = count;
        if (counters_.changed) {
            counters_.changed(kind, count);
        }
    }
}

void Bridge::change(ElementKind kind, int delta) {
    if (int* c = counter(kind)) {
        // Goes through setAllowance rather than writing the counter here, so that spending and
        // giving back also reach the scene. With 3 left, spend stores 2 and giveBack then stores 3
        // again. No lower limit is applied; place checks that one is left before it spends.
        setAllowance(kind, *c + delta);
    }
}

// --- The placed elements

std::vector<Construction*> Bridge::placed(std::string* problem) const {
    std::vector<Construction*> out;
    // The key is the index in the pool's table. The count and the table size are checked
    // separately: a count of 5 over a table of 3 gives keys 0 to 2, then reports the mismatch and
    // stops. When several entries are at fault, problem keeps the last message.
    for (int key = 0; key < pool_.constructionsCount; ++key) {
        if (size_t(key) >= pool_.constructions.size()) {
            if (problem) {
                *problem = "the pool counts more elements than it holds; the rest are skipped";
            }
            break;
        }
        GameObject* o = pool_.constructions[size_t(key)].get();
        if (!o) {
            continue;  // removed in the editor; the key stays
        }
        if (auto* c = o->getComponent<Construction>()) {
            out.push_back(c);
        } else if (problem) {
            *problem = "pool entry \"" + o->name() + "\" has no Construction; skipped";
        }
    }
    return out;
}

std::optional<Vec3> Bridge::pivotNear(const std::vector<engine::ObjectRef>& bigPivots, Vec3 point,
                                      float radius, float grid) const {
    // Dropping z on both sides makes the distance flat, so the layer an element or pivot is drawn
    // on doesn't affect whether it is in reach.
    const Vec3 t{point.x, point.y, 0};
    for (const engine::ObjectRef& ref : bigPivots) {
        if (const GameObject* o = ref.get(); o && !o->destroying()) {
            const Vec3 p = o->position();
            // The radius is tested against the true position, and only the answer is rounded to
            // the grid.
            if ((Vec3{p.x, p.y, 0} - t).length() <= radius) {
                return Utils::roundToGrid(p, grid);
            }
        }
    }
    if (const std::optional<Vec3> end = endNear(t, radius)) {
        return Utils::roundToGrid(*end, grid);
    }
    return std::nullopt;
}

std::optional<Vec3> Bridge::endNear(Vec3 point, float radius) const {
    const Vec3 t{point.x, point.y, 0};
    for (const engine::ObjectRef& entry : pool_.constructions) {
        const GameObject* o = entry.get();
        // An element being destroyed no longer offers its ends, even while the table still refers
        // to it.
        const Construction* c = o && !o->destroying() ? o->getComponent<Construction>() : nullptr;
        if (!c) {
            continue;
        }
        for (const Vec2 end : {c->beginPivotPos, c->endPivotPos}) {
            if ((Vec3{end.x, end.y, 0} - t).length() <= radius) {
                return Vec3{end.x, end.y, 0};
            }
        }
    }
    return std::nullopt;
}

std::optional<ElementKind> Bridge::kindOf(const GameObject& element) {
    const std::optional<ElementKind> kind = parseElementKind(element.tag());
    // A tag can name a kind that is not placeable; it is refused here, so callers can take any
    // result as something a stroke can hold.
    return kind && elementKindInfo(*kind).placeable() ? kind : std::nullopt;
}

std::vector<Stroke> Bridge::strokes() const {
    std::vector<Stroke> out;
    for (const Construction* c : placed()) {
        const GameObject& o = c->gameObject();
        if (const std::optional<ElementKind> kind = kindOf(o); kind && !o.destroying()) {
            out.push_back({*kind, c->beginPivotPos, c->endPivotPos});
        }
    }
    return out;
}

// --- Drawing

Construction* Bridge::make(ElementKind kind, Vec3 from, std::string& problem) {
    const std::string& path = elementKindInfo(kind).templatePath;
    if (path.empty()) {
        problem = "removal draws nothing";
        return nullptr;
    }
    auto made = pool_.engine().instantiate(path);
    if (!made.ok()) {
        problem =
            "element template \"" + path + "\" cannot be built (" + made.error().message + ")";
        return nullptr;
    }
    GameObject* o = made->get();
    Construction* c = o ? o->getComponent<Construction>() : nullptr;
    if (!c) {
        // Not an element: leave nothing behind.
        problem = "element template \"" + path + "\" has no Construction on its root";
        if (o) {
            pool_.world().destroy(*o);
        }
        return nullptr;
    }
    // The row names the kind, whatever the template's tag: a new kind may share a template.
    if (o->tag() != elementKindName(kind)) {
        o->setTag(elementKindName(kind));
        // The traits were taken under the template's own tag, so they are taken again under the
        // new one. This comes before the position is set, which reads zLevel.
        c->takeKindTraits();
    }
    o->setPosition({from.x, from.y, static_cast<float>(c->zLevel)});
    return c;
}

void Bridge::shape(Construction& c, Vec3 from, Vec3 to) const {
    // The length comes from the ends as given, the angle from the ends rounded to the grid. On a
    // grid of 1, a drag from (0,0) to (2.9,0.1) lies at 0 degrees, as its end rounds to (3,0), but
    // is about 2.9 long. Callers that want both to agree pass ends already on the grid.
    const float distance = (from - to).length();
    const float dy = Utils::roundToGrid(to.y, gridSize) - Utils::roundToGrid(from.y, gridSize);
    const float dx = Utils::roundToGrid(to.x, gridSize) - Utils::roundToGrid(from.x, gridSize);
    c.Rotate(std::atan2(dy, dx) * engine::kRadToDeg);
    c.updateConstruction(distance, distance * engine::pixelScale(pool_.world()));
}

Vec3 Bridge::withinReach(Vec3 start, Vec3 press, Vec3 end, float L, bool& atLongest) const {
    atLongest = false;
    // The extent is measured from the press point, the square is centred on the start.
    if (!(std::abs(press.x - end.x) > L || std::abs(press.y - end.y) > L)) {
        return end;
    }
    atLongest = true;
    // Example with grid 1, reach 4, start and press at (0,0) and end at (6,0): 6 exceeds 4, only
    // the right side is in use, and the line meets it at (4,0), which is returned. An end exactly
    // 4 away is not stopped.
    const Vec3 p1 = Utils::roundToGrid(start, gridSize);
    const Vec3 p2 = Utils::roundToGrid(end, gridSize);
    struct Side {
        Vec3 first, second;
        bool used;
    };
    // Only the sides facing the end are tried, at most one horizontal and one vertical. A line
    // running straight along an axis uses a single side.
    const Side sides[] = {
        {{p1.x - L, p1.y - L, 0}, {p1.x - L, p1.y + L, 0}, p2.x < p1.x},  // left
        {{p1.x - L, p1.y + L, 0}, {p1.x + L, p1.y + L, 0}, p2.y > p1.y},  // top
        {{p1.x + L, p1.y + L, 0}, {p1.x + L, p1.y - L, 0}, p2.x > p1.x},  // right
        {{p1.x - L, p1.y - L, 0}, {p1.x + L, p1.y - L, 0}, p2.y < p1.y},  // bottom
    };
    for (const Side& s : sides) {
        if (!s.used) {
            continue;
        }
        const Vec3 hit = Utils::vectorIntersection(p1, p2, s.first, s.second);
        if (!samePoint(hit, Utils::kMiss)) {
            return Utils::roundToGrid(hit, gridSize);
        }
    }
    // Reached, for one, when start and end round to the same grid point, since no side is then in
    // use.
    return end;
}

CommitOutcome Bridge::outcome(const Construction& c, Vec2 from, Vec2 to) const {
    return commitOutcome(c, &pool_, from, to);
}

CommitOutcome Bridge::commit(Construction& c, ElementKind kind, Vec2 from, Vec2 to) {
    const CommitOutcome done = commitElement(c, &pool_, from, to);
    if (done == CommitOutcome::Keep) {
        spend(kind);
        // The key is read after commitElement has added the element, so the last key counted is
        // the new one. Reading the count earlier would record the wrong entry.
        record({true, {{kind, from, to}}, {pool_.constructionsCount - 1}});
    }
    return done;
}

std::string Bridge::place(const Stroke& s, int key) {
    const Vec3 from{s.from.x, s.from.y, 0};
    const Vec3 to{s.to.x, s.to.y, 0};
    // Everything that can be judged from the stroke alone is checked before the template is
    // instantiated, so these refusals leave nothing to destroy. A kind without an allowance is
    // refused as well.
    const std::optional<int> remaining = allowance(s.kind);
    if (!elementKindInfo(s.kind).placeable() || !remaining || *remaining < 1) {
        return "no " + elementKindName(s.kind) + " left";
    }
    if (!samePoint(Utils::roundToGrid(from, gridSize), from) ||
        !samePoint(Utils::roundToGrid(to, gridSize), to)) {
        return "off the grid";
    }
    std::string problem;
    Construction* c = make(s.kind, from, problem);
    if (!c) {
        return problem.empty() ? "its template fails" : problem;
    }
    // Reach depends on the kind's traits, so it can be checked only once the element exists. It
    // limits x and y separately, like the square in withinReach: with a maxLength of 4, a stroke
    // from (0,0) to (4,4) passes although it is about 5.7 long.
    if (std::abs(to.x - from.x) > c->maxLength || std::abs(to.y - from.y) > c->maxLength) {
        pool_.world().destroy(c->gameObject());
        return "longer than its reach";
    }
    shape(*c, from, to);
    // Drawn again, not by the player's hand: a level opening on its stored design of a dozen
    // elements would otherwise knock a dozen times at once.
    if (commitElement(*c, &pool_, s.from, s.to, true) != CommitOutcome::Keep) {
        return "a duplicate or of no length";
    }
    spend(s.kind);
    // Comes after the commit, which files the element under a new key; the default of -1 asks for
    // no particular key.
    pool_.returnUnder(key);
    return {};
}

// --- Removing

void Bridge::removeEntry(size_t k) {
    GameObject* entry = k < pool_.constructions.size() ? pool_.constructions[k].get() : nullptr;
    if (!entry) {
        return;
    }
    // The kind is read from the tag while the object is still there. An entry whose tag names no
    // placeable kind is removed without changing an allowance.
    if (const std::optional<ElementKind> kind = kindOf(*entry)) {
        giveBack(*kind);
    }
    pool_.world().destroy(*entry);
    // The entry is emptied, not erased: erasing it would shift every later key and break the keys
    // stored in the edits.
    pool_.constructions[k] = {};
}

bool Bridge::removeAt(Vec2 point) {
    auto* physics = pool_.engine().system<engine::Physics2D>();
    if (!physics) {
        return false;
    }
    // The first collider that is a placed element decides. A big pivot or the ground under the
    // element answers the query too, often first, and a tap on an element lying on a big pivot
    // must still remove it.
    const size_t count = std::min(static_cast<size_t>(std::max(pool_.constructionsCount, 0)),
                                  pool_.constructions.size());
    for (const engine::Collider2D* hit : physics->overlapPointAll(point)) {
        const GameObject* tapped = &hit->gameObject();
        for (size_t k = 0; k < count; ++k) {
            GameObject* entry = pool_.constructions[k].get();
            if (!entry || entry != tapped) {
                continue;
            }
            const Construction* c = entry->getComponent<Construction>();
            if (const std::optional<ElementKind> kind = kindOf(*entry); c && kind) {
                // Recorded before the removal, while the ends can still be read from the element.
                record({false, {{*kind, c->beginPivotPos, c->endPivotPos}}, {int(k)}});
            }
            removeEntry(k);
            return true;
        }
    }
    return false;
}

bool Bridge::clear() {
    Edit cleared{false, {}, {}};
    bool changed = false;
    for (size_t k = 0; k < pool_.constructions.size(); ++k) {
        GameObject* o = pool_.constructions[k].get();
        if (!o || o->destroying()) {
            continue;
        }
        const Construction* c = o->getComponent<Construction>();
        if (const std::optional<ElementKind> kind = kindOf(*o); c && kind) {
            // Strokes and keys grow together, so the same index in both describes one element;
            // apply relies on this to put each one back under its key.
            cleared.strokes.push_back({*kind, c->beginPivotPos, c->endPivotPos});
            cleared.keys.push_back(int(k));
        }
        removeEntry(k);
        changed = true;
    }
    if (changed) {
        record(std::move(cleared));
    }
    return changed;
}

bool Bridge::removeStroke(const Stroke& s) {
    // The newest match: undo walks back through the placements in order.
    for (size_t k = pool_.constructions.size(); k-- > 0;) {
        const GameObject* o = pool_.constructions[k].get();
        const Construction* c = o && !o->destroying() ? o->getComponent<Construction>() : nullptr;
        // Matched by kind and ends rather than by key, so an element that now sits under another
        // key is still found.
        if (c && kindOf(*o) == s.kind && joins(*c, s.from, s.to)) {
            removeEntry(k);
            return true;
        }
    }
    return false;
}

// --- Undo and redo

void Bridge::record(Edit e) {
    undo_.push_back(std::move(e));
    // Undone edits belong to the bridge as it was before this one, so a new edit makes them
    // impossible to redo.
    redo_.clear();
}

bool Bridge::apply(const Edit& e, bool forward, std::string& problem) {
    // Redoing a placement and undoing a removal both put elements down; the other two cases take
    // them away.
    const bool put = e.placed == forward;
    bool whole = true;
    for (size_t i = 0; i < e.strokes.size(); ++i) {
        const Stroke& s = e.strokes[i];
        if (put) {
            const int key = i < e.keys.size() ? e.keys[i] : -1;
            // A stroke that fails doesn't stop the rest. problem ends up with the last failure.
            if (const std::string why = place(s, key); !why.empty()) {
                problem = "an undone edit cannot be put back (" + why + ")";
                whole = false;
            }
        } else if (!removeStroke(s)) {
            problem = "an edit to take back has no element left to take";
            whole = false;
        }
    }
    return whole;
}

bool Bridge::move(std::vector<Edit>& from, std::vector<Edit>& to, bool forward,
                  std::string& problem) {
    if (from.empty()) {
        return false;
    }
    // The edit is moved out and popped before it is applied, then handed to the other stack even
    // if only part of it could be done. Nothing called by apply may use record, which would clear
    // the redo stack in the middle of the move.
    Edit e = std::move(from.back());
    from.pop_back();
    apply(e, forward, problem);
    to.push_back(std::move(e));
    return true;
}

bool Bridge::undo(std::string& problem) {
    return move(undo_, redo_, false, problem);
}

bool Bridge::redo(std::string& problem) {
    return move(redo_, undo_, true, problem);
}

// --- The run

std::vector<Construction*> inGeometryOrder(std::vector<Construction*> elements) {
    // Elements that compare equal keep the order they came in, which for a list from placed is key
    // order.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const Construction* a, const Construction* b) { return a->before(*b); });
    return elements;
}

void joinForRun(const std::vector<Construction*>& elements) {
    const std::vector<Construction*> ordered = inGeometryOrder(elements);
    for (Construction* c : ordered) {
        c->enterWorld();
    }
    for (size_t i = 0; i < ordered.size(); ++i) {
        // The index is the element's place in geometry order, not its pool key.
        ordered[i]->createPivots(int(i));
    }
}

void Bridge::holdForSwitch() {
    for (Construction* c : placed()) {
        c->removeCollider();
        c->holdBodies();
    }
}

void Bridge::joinForRun() {
    // Sorted here as well as in the free joinForRun, because the rebuild of the physics world
    // needs the same order. Sorting the sorted list again changes nothing.
    const std::vector<Construction*> bridge = inGeometryOrder(placed());
    if (auto* physics = pool_.engine().system<engine::Physics2D>()) {
        std::vector<GameObject*> roots;
        for (Construction* c : bridge) {
            roots.push_back(&c->gameObject());
        }
        physics->rebuildWorld(roots);
    }
    ::joinForRun(bridge);
}

void Bridge::restoreAll() {
    for (Construction* c : placed()) {
        c->restore();
    }
}
