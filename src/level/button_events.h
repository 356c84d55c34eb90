#pragma once
// A level button that runs its click list and then broadcasts one GUI event.

#include "platform/core/component.h"
#include "platform/data/event_list.h"
#include "platform/data/registry.h"
#include "shared/gui_events.h"

class ButtonEvents : public engine::Component {
  public:
    GameEvents::GUIEvents broadcastEvent = GameEvents::GUIEvents::ShowLevelComplete;
    engine::EventList OnClick;

    // The button's click handler: OnClick first, then the event's broadcast.
    void Broadcast();

    static void describe(engine::TypeBuilder<ButtonEvents>& t);
};
