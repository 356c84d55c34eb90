/*
 * Both page steps end in show, which checks the index, stores it and switches each page that still
 * resolves.
 */
#include "menus/page_strip.h"

#include "platform/core/world.h"

void PageStrip::describe(engine::TypeBuilder<PageStrip>& t) {
    t.field("pages", &PageStrip::pages);
    t.op("NextPage", &PageStrip::NextPage);
    t.op("PreviousPage", &PageStrip::PreviousPage);
}

void PageStrip::show(int page) {
    // With three pages, -1 and 3 return here and page_ keeps its value.
    if (page < 0 || page >= static_cast<int>(pages.size())) {
        return;
    }
    page_ = page;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (engine::GameObject* p = pages[i].get()) {
            p->setActive(static_cast<int>(i) == page_);
        }
    }
}
