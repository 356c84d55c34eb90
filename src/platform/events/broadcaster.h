#pragma once
// The event broadcaster: a table from event name to handlers without
// arguments. Handlers run synchronously, in the order they were added; adding
// the same handler twice makes it run twice. The engine empties the table
// after every scene load, before the new scene's components start.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handles.h"

namespace engine {

class EventBroadcaster {
  public:
    // Who a handler belongs to: an owner (usually a component) and an operation name.
    // A handler whose owner has been destroyed is skipped.
    struct Listener {
        World* world = nullptr;
        ComponentId owner;
        std::string op;
        std::function<void()> run;
    };

    // Adds a handler under name.
    void addListener(std::string_view name, Listener listener);
    // Removes one registration under name with the same owner and operation; false if none.
    bool removeListener(std::string_view name, ComponentId owner, std::string_view op);
    // Runs every handler registered under name, before returning. Handlers added or removed
    // during the broadcast take effect from the next broadcast.
    void broadcast(std::string_view name);
    // How many handlers name has.
    size_t count(std::string_view name) const;
    // Empties the table.
    void clear();

  private:
    struct Entry {
        std::string name;
        std::vector<Listener> listeners;
    };
    Entry* entry(std::string_view name);
    const Entry* entry(std::string_view name) const;
    std::vector<Entry> entries_;
};

// A listener that calls op on component c while c lives.
template <class C>
EventBroadcaster::Listener listener(C& c, std::string op, std::function<void()> run) {
    return {&c.world(), c.id(), std::move(op), std::move(run)};
}

}  // namespace engine
