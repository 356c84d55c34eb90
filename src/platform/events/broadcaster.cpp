/*
 * Keeps handlers in a table searched linearly by exact event name and runs them synchronously on
 * broadcast. Adding creates a name's entry on first use. Removing a handler leaves its entry in
 * place, even with no listeners left; clear drops the entries themselves.
 */
#include "platform/events/broadcaster.h"

#include "platform/core/world.h"

namespace engine {

// The pointer aims into entries_, so adding an entry or clearing the table can leave it dangling.
EventBroadcaster::Entry* EventBroadcaster::entry(std::string_view name) {
    for (auto& e : entries_) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

const EventBroadcaster::Entry* EventBroadcaster::entry(std::string_view name) const {
    for (const auto& e : entries_) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

void EventBroadcaster::addListener(std::string_view name, Listener listener) {
    Entry* e = entry(name);
    if (!e) {
        entries_.push_back({std::string(name), {}});
        e = &entries_.back();
    }
    e->listeners.push_back(std::move(listener));
}

bool EventBroadcaster::removeListener(std::string_view name, ComponentId owner,
                                      std::string_view op) {
    Entry* e = entry(name);
    if (!e) {
        return false;
    }
    // Stops at the first match: a handler added twice still runs once after one removal.
    for (auto it = e->listeners.begin(); it != e->listeners.end(); ++it) {
        if (it->owner == owner && it->op == op) {
            e->listeners.erase(it);
            return true;
        }
    }
    return false;
}

void EventBroadcaster::broadcast(std::string_view name) {
    const Entry* e = entry(name);
    if (!e) {
        return;
    }
    // A snapshot: handlers may add, remove or clear while we walk.
    std::vector<Listener> snapshot = e->listeners;
    for (const Listener& l : snapshot) {
        // Checked just before each call, so an owner destroyed by an earlier handler is skipped
        // too.
        if (l.world && l.owner.valid() && !l.world->component(l.owner)) {
            continue;
        }
        if (l.run) {
            l.run();
        }
    }
}

size_t EventBroadcaster::count(std::string_view name) const {
    const Entry* e = entry(name);
    return e ? e->listeners.size() : 0;
}

void EventBroadcaster::clear() {
    entries_.clear();
}

}  // namespace engine
