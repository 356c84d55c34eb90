#include "editor/design_store.h"

#include "constructions/bridge.h"
#include "editor/design.h"
#include "platform/store/settings_store.h"

void DesignEdits::open(engine::SettingsStore& store, int levelNumber, Bridge& bridge,
                       Report report) {
    store_ = &store;
    key_ = designKey(levelNumber);
    report_ = std::move(report);
    seen_ = store.hasKey(key_) ? std::optional<std::string>(store.getString(key_)) : std::nullopt;
    if (!seen_) {
        return;
    }
    const std::string text = *seen_;
    const std::string label =
        std::string("\"").append(key_).append("\" in ").append(store.location());
    auto parsed = parseDesign(text, label);
    if (!parsed) {
        // Kept aside, so the player's next change does not overwrite what may be mended.
        store.setString(key_ + "Bad", text);
        report_("the stored design cannot be read (" + parsed.error().message +
                "); the level opens empty, the text is kept under \"" + key_ + "Bad\"");
        return;
    }
    // Each element goes through the bridge's own rule: on the grid, within its reach, against
    // the allowances, and no duplicate. What does not fit is dropped.
    int dropped = 0;
    std::string first;
    for (size_t i = 0; i < parsed->size(); ++i) {
        const std::string problem = bridge.place((*parsed)[i]);
        if (!problem.empty() && dropped++ == 0) {
            first = "/strokes/" + std::to_string(i) + ": " + problem;
        }
    }
    if (dropped > 0) {
        report_(label + ": " + std::to_string(dropped) + " of " + std::to_string(parsed->size()) +
                " elements do not fit this level and are left out (first " + first + ")");
    }
}

void DesignEdits::changed(const Bridge& bridge) {
    if (!store_) {
        return;
    }
    const std::vector<DesignStroke> strokes = bridge.strokes();
    const std::optional<std::string> text =
        strokes.empty() ? std::nullopt : std::optional<std::string>(writeDesign(strokes));
    if (text == seen_) {
        return;
    }
    if (store_->replaceString(key_, seen_, text)) {
        seen_ = text;
        return;
    }
    // The stored one wins: it is what another copy of the game kept, and this bridge was
    // built without seeing it.
    report_(std::string("\"")
                .append(key_)
                .append("\" in ")
                .append(store_->location())
                .append(" was changed by another copy of the game since this level opened; changes "
                        "here are "
                        "not kept until the level is opened again"));
}

void DesignEdits::clear(Bridge* bridge) {
    if (bridge && bridge->clear()) {
        changed(*bridge);
    }
}

void DesignEdits::step(Bridge* bridge, bool (Bridge::*what)(std::string&)) {
    std::string problem;
    if (bridge && (bridge->*what)(problem)) {
        changed(*bridge);
    }
    if (!problem.empty() && report_) {
        report_(problem);
    }
}
