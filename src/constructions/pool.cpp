/*
 * Keeps the level's placed elements in a list whose index is the key. Adding appends and removing
 * only blanks the entry, so the keys of the others never shift. Both searches walk the list from
 * the start and pass over blanks.
 */
#include "constructions/pool.h"

#include "constructions/construction.h"
#include "constructions/utils.h"
#include "platform/core/world.h"

void Pool::describe(engine::TypeBuilder<Pool>& t) {
    t.field("constructionsCount", &Pool::constructionsCount);
}

void Pool::addConstruction(engine::GameObject& gO) {
    cO.emplace_back(gO.getComponent<Construction>());
    constructions.push_back(gO.ref());
    constructionsCount = int(constructions.size());
}

void Pool::removeConstruction(engine::GameObject& gO) {
    int k = findConstructionIndex(gO);
    if (k >= 0) {
        constructions[size_t(k)] = {};
        // Blank entries still count: after three additions and one removal this stays 3.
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

// An element already in the pool matches its own entry, so the question is only useful before gO
// is added.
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
        // A pair drawn right to left equals the same pair drawn left to right.
        if ((samePoint(begin, s->beginPivotPos) && samePoint(end, s->endPivotPos)) ||
            (samePoint(end, s->beginPivotPos) && samePoint(begin, s->endPivotPos))) {
            return true;
        }
    }
    return false;
}
