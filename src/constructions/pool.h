#pragma once
// The placed elements of a level under dense keys 0, 1, 2, … in placement
// order. Removing an element empties its entry and keeps its key.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

class Construction;

class Pool : public engine::Component {
  public:
    // key → the element's root object; an empty reference is an empty entry.
    std::vector<engine::ObjectRef> constructions;
    // key → the element's Construction, kept even after the element is removed.
    std::vector<engine::Ref<Construction>> cO;
    int constructionsCount = 0;

    // Registers a built element under the next key.
    void addConstruction(engine::GameObject& gO);
    // Empties the entry that holds gO, if any.
    void removeConstruction(engine::GameObject& gO);
    // The key whose entry holds gO, or −1.
    int findConstructionIndex(const engine::GameObject& gO) const;
    // True when a placed element joins the same two pivot points as gO, in either direction.
    bool isDuplicateConstruction(const engine::GameObject& gO) const;
    // True when a placed element joins begin and end, in either direction.
    bool joinsPlacedPair(engine::Vec2 begin, engine::Vec2 end) const;

    static void describe(engine::TypeBuilder<Pool>& t);
};
