#pragma once
// A list too long for one screen, shown a page at a time: only the current page is active, so
// hidden pages neither draw nor take clicks. The scene starts with only the first one active.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

class PageStrip : public engine::Component {
  public:
    std::vector<engine::ObjectRef> pages;

    int page() const { return page_; }
    // Shows the next or the previous page; at either end nothing changes.
    void NextPage() { show(page_ + 1); }
    void PreviousPage() { show(page_ - 1); }
    static void describe(engine::TypeBuilder<PageStrip>& t);

  private:
    void show(int page);
    int page_ = 0;
};
