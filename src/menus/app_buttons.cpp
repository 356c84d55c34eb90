/*
 * Matches the fullscreen and quit controls to what the application services allow, and runs the
 * quit question. The two buttons ask once at creation and switch their object off when the answer
 * is no. The question swaps two objects: ask() shows question and hides covered, no() reverses
 * that, and yes() quits.
 */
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

void QuitQuestion::describe(engine::TypeBuilder<QuitQuestion>& t) {
    t.field("question", &QuitQuestion::question);
    t.field("covered", &QuitQuestion::covered);
    t.op("ask", &QuitQuestion::ask);
    t.op("yes", &QuitQuestion::yes);
    t.op("no", &QuitQuestion::no);
}

// The object's own active flag is the only record of the state, so a missing question reads as not
// asking.
bool QuitQuestion::asking() const {
    const engine::GameObject* q = question.get();
    return q && q->activeSelf();
}

void QuitQuestion::ask() {
    engine::GameObject* q = question.get();
    // Checked before anything is switched, so covered is not hidden without a question to take its
    // place.
    if (!q || !engine().app().canQuit()) {
        return;
    }
    q->setActive(true);
    if (engine::GameObject* c = covered.get()) {
        c->setActive(false);
    }
}

void QuitQuestion::yes() {
    if (engine().app().canQuit()) {
        engine().app().quit();
    }
}

void QuitQuestion::no() {
    if (engine::GameObject* q = question.get()) {
        q->setActive(false);
    }
    if (engine::GameObject* c = covered.get()) {
        c->setActive(true);
    }
}
