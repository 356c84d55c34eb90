#pragma once
// A configurable event list: entries written in data that call an operation by
// name on a component of a target object, with an optional argument. Entries
// whose target or component is gone are skipped.

#include <vector>

#include "platform/core/handles.h"
#include "platform/data/value.h"

namespace engine {

struct TypeInfo;
struct OpInfo;

class EventList {
  public:
    struct Entry {
        ObjectRef target;
        const TypeInfo* type = nullptr;
        const OpInfo* op = nullptr;
        Value arg;
    };

    void add(Entry e) { entries_.push_back(std::move(e)); }
    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    // Calls every entry in order; those without a live target are skipped.
    void invoke() const;

  private:
    std::vector<Entry> entries_;
};

}  // namespace engine
