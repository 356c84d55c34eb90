#pragma once
// The placed elements of a level under dense keys 0, 1, 2, … in placement
// order. Removing an element empties its entry and keeps its key. The rules
// of the bridge they make live in its model (bridge()).

#include <memory>
#include <vector>

#include "constructions/bridge.h"
#include "constructions/report_once.h"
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
    // Moves the element added last to the empty entry key (an element put back takes its old
    // key again); nothing when key is not an earlier empty entry.
    void returnUnder(int key);

    // The model of the bridge these elements make.
    Bridge& bridge() { return *bridge_; }
    const Bridge& bridge() const { return *bridge_; }

    static void describe(engine::TypeBuilder<Pool>& t);

  protected:
    // Reads the kind table of the resource root, once.
    void onCreated() override;

  private:
    std::unique_ptr<Bridge> bridge_ = std::make_unique<Bridge>(*this);
    ReportOnce report_;
};
