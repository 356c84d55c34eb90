/*
 * Finds words with an English fallback, writes them on whichever text component an object has,
 * opens the saved levels with their problems logged, and shows messages that blank themselves
 * after a delay.
 */
#include "creator/creator.h"

#include "creator/creator_words.h"
#include "platform/engine/engine.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "shared/text_table.h"

namespace creator {

std::string words(const engine::World& world, const std::string& key, const std::string& english) {
    const TextTable* table = findTextTable(world);
    // A missing table and an empty entry both end in the english words.
    std::string w = table ? table->text(key) : std::string();
    return w.empty() ? english : w;
}

void setText(engine::GameObject* o, const std::string& text) {
    if (!o) {
        return;
    }
    if (auto* t = o->getComponent<engine::CanvasText>()) {
        t->setText(text);
    } else if (auto* m = o->getComponent<engine::TextMesh>()) {
        m->text = text;
    }
}

SavedLevels savedLevels(engine::Engine& engine) {
    return SavedLevels(engine.store(), [&engine](const std::string& problem) {
        engine.log().error(engine.store().location() + ": " + problem);
    });
}

}  // namespace creator

namespace {

constexpr double kMessageSeconds = 4;

// Holds a ref rather than a pointer, since the object may be gone once the wait is over.
engine::Routine hideAfter(engine::ObjectRef text, double seconds) {
    co_await engine::WaitSeconds{seconds};
    if (engine::GameObject* o = text.get()) {
        if (auto* t = o->getComponent<engine::CanvasText>()) {
            t->setText("");
        }
    }
}

}  // namespace

CreatorSession& creatorSession() {
    static CreatorSession session;
    return session;
}

void CreatorMessage::show(engine::Component& owner, engine::GameObject* message,
                          const std::string& text) {
    last_ = text;
    creator::setText(message, text);
    if (message) {
        // The earlier countdown has to stop first: a message shown three seconds after another
        // would otherwise be blanked after one second instead of four.
        owner.stopRoutine("Hide message");
        owner.startRoutine("Hide message", hideAfter(message->ref(), kMessageSeconds));
    }
}
