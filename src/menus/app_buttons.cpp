#include "menus/app_buttons.h"

#include "platform/app/services.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"

void FullscreenButton::describe(engine::TypeBuilder<FullscreenButton>& t) {
    t.op("toggle", &FullscreenButton::toggle);
}

// Asked once: neither a window nor a browser gains or loses the ability while the game runs.
void FullscreenButton::onCreated() {
    if (!engine().app().canToggleFullscreen()) {
        gameObject().setActive(false);
    }
}

void FullscreenButton::toggle() {
    engine().app().toggleFullscreen();
}

void QuitButton::onCreated() {
    if (!engine().app().canQuit()) {
        gameObject().setActive(false);
    }
}
