/*
 * Keeps two lists, constructions and cO, in step under the same keys, and searches them by object
 * or by pair of end points. Adding appends to both, while removing leaves a gap, so the keys of
 * the other elements do not shift. To fill such a gap, call addConstruction first and returnUnder
 * straight after, since it moves whatever entry is last.
 */
#include "constructions/pool.h"

#include "constructions/construction.h"
#include "constructions/utils.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"

void Pool::describe(engine::TypeBuilder<Pool>& t) {
    t.field("constructionsCount", &Pool::constructionsCount);
}

void Pool::onCreated() {
    if (const std::string problem = loadKindTable(engine().resources()); !problem.empty()) {
        report_.error(*this, "Pool", problem);
    }
}

// With entries A, empty, C, B and key 1, B moves into the gap and the lists become A, B, C. A
// taken key, the last key itself or lists of unequal length change nothing.
void Pool::returnUnder(int key) {
    if (key < 0 || constructions.size() < 2 || size_t(key) >= constructions.size() - 1 ||
        constructions[size_t(key)] || cO.size() != constructions.size()) {
        return;
    }
    // The element just added is last; it takes its old key again and the new one goes.
    constructions[size_t(key)] = constructions.back();
    cO[size_t(key)] = cO.back();
    constructions.pop_back();
    cO.pop_back();
    constructionsCount = int(constructions.size());
}

void Pool::addConstruction(engine::GameObject& gO) {
    cO.emplace_back(gO.getComponent<Construction>());
    constructions.push_back(gO.ref());
    constructionsCount = int(constructions.size());
}

void Pool::removeConstruction(engine::GameObject& gO) {
    int k = findConstructionIndex(gO);
    if (k >= 0) {
        // Both lists keep their length, so constructionsCount counts keys, gaps included, and does
        // not drop here.
        constructions[size_t(k)] = {};
        constructionsCount = int(constructions.size());
    }
}

int Pool::findConstructionIndex(const engine::GameObject& gO) const {
    for (size_t k = 0; k < constructions.size(); ++k) {
        if (constructions[k].get() == &gO) {
            return int(k);
        }
    }
    return -1;
}

// Ask before gO is added: once in the pool, it would match its own entry.
bool Pool::isDuplicateConstruction(const engine::GameObject& gO) const {
    const Construction* n = gO.getComponent<Construction>();
    return n && joinsPlacedPair(n->beginPivotPos, n->endPivotPos);
}

bool Pool::joinsPlacedPair(engine::Vec2 begin, engine::Vec2 end) const {
    for (const auto& entry : constructions) {
        engine::GameObject* o = entry.get();
        const Construction* s = o ? o->getComponent<Construction>() : nullptr;
        if (!s) {
            continue;
        }
        if ((samePoint(begin, s->beginPivotPos) && samePoint(end, s->endPivotPos)) ||
            (samePoint(end, s->beginPivotPos) && samePoint(begin, s->endPivotPos))) {
            return true;
        }
    }
    return false;
}
