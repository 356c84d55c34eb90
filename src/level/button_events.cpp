#include "level/button_events.h"

#include "platform/engine/engine.h"

void ButtonEvents::describe(engine::TypeBuilder<ButtonEvents>& t) {
    t.enumField("broadcastEvent", &ButtonEvents::broadcastEvent, GameEvents::eventNames());
    t.field("OnClick", &ButtonEvents::OnClick);
    t.op("Broadcast", &ButtonEvents::Broadcast);
}

void ButtonEvents::Broadcast() {
    // The click list may load a scene or destroy this button; read what we need first.
    const std::string name(GameEvents::eventName(broadcastEvent));
    engine::EventBroadcaster& events = engine().events();
    OnClick.invoke();
    events.broadcast(name);
}
