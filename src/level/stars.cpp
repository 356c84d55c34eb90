/*
 * Rates a finished bridge from 1 to 3 stars, words the result and keeps the best per level. When
 * the level-complete event arrives, completed counts the elements in the pool, rebuilds the
 * allowance, gets the rating from starsFor and fills the panel, then raises the stored value if
 * the run was no replay. starsFor and mostFor express the same thresholds in opposite directions
 * and must change together, or starsText would promise a star at a count that does not earn it.
 */
#include "level/stars.h"

#include <algorithm>
#include <string>

#include "constructions/pool.h"
#include "level/global_vars.h"
#include "level/level.h"
#include "platform/engine/engine.h"
#include "platform/store/settings_store.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "shared/gui_events.h"
#include "shared/text_table.h"

namespace {
const engine::Color kDimmed{0.25f, 0.27f, 0.33f, 0.55f};
}

// With no allowance or nothing used there is nothing to measure against, so the full three are
// given.
int starsFor(int used, int allowance, int par) {
    if (allowance <= 0 || used <= 0) {
        return 3;
    }
    // A par above the allowance is treated as unknown, here and in mostFor.
    if (par > 0 && par <= allowance) {
        if (used <= par) {
            return 3;
        }
        const int spare = allowance - par;
        // Doubling avoids a fraction. With allowance 10 and par 4 the spare is 6: 7 used gives 6
        // <= 6 and two stars, 8 gives 8 > 6 and one.
        return 2 * (used - par) <= spare ? 2 : 1;
    }
    // used / allowance against 1/2 and 3/4, in whole numbers.
    if (2 * used <= allowance) {
        return 3;
    }
    return 4 * used <= 3 * allowance ? 2 : 1;
}

int mostFor(int stars, int allowance, int par) {
    const bool hasPar = par > 0 && par <= allowance;
    if (stars == 3) {
        return hasPar ? par : allowance / 2;
    }
    if (stars == 2) {
        // Integer division rounds down, which matches starsFor: with allowance 9 and par 4 this
        // gives 6, and there 6 passes (4 <= 5) while 7 does not (6 > 5).
        return hasPar ? par + (allowance - par) / 2 : 3 * allowance / 4;
    }
    return std::max(0, allowance);
}

namespace {
// words with "{0}" and "{1}" filled in.
std::string fill(std::string words, const std::string& first, const std::string& second) {
    // Replaces the first occurrence of a mark and passes over a missing one, so a translation may
    // leave either out or swap their order.
    for (const auto& [mark, value] : {std::pair{"{0}", &first}, std::pair{"{1}", &second}}) {
        if (const size_t at = words.find(mark); at != std::string::npos) {
            words.replace(at, 3, *value);
        }
    }
    return words;
}
}  // namespace

std::string starsText(int used, int allowance, int par, const std::string& usedWords,
                      const std::string& nextWords) {
    const int stars = starsFor(used, allowance, par);
    std::string out =
        fill(usedWords, std::to_string(used), std::to_string(mostFor(3, allowance, par)));
    if (stars < 3 && allowance > 0) {
        // At least 1, since used lies above the next rating's threshold. With allowance 10, par 4
        // and 8 used, one star is earned, two allow 7, and the text asks for 1 fewer.
        const int fewer = used - mostFor(stars + 1, allowance, par);
        std::string next;
        // Runs stars + 1 times, giving the row of the next rating up.
        for (int i = 0; i <= stars; ++i) {
            next += "★";
        }
        out.append(" · ").append(fill(nextWords, std::to_string(fewer), next));
    }
    return out;
}

int storedStars(const engine::SettingsStore& store, int levelNumber) {
    const int n = store.getInt(starsKey(levelNumber), 0);
    // An out-of-range value reads as no stars, so completed treats any new rating as better.
    return n >= 1 && n <= 3 ? n : 0;
}

void showStars(engine::GameObject& row, int stars) {
    const char* names[] = {"Star 1", "Star 2", "Star 3"};
    for (int i = 0; i < 3; ++i) {
        // A missing child or sprite is passed over, and the others are still coloured.
        if (engine::GameObject* o = row.findChild(names[i])) {
            if (auto* s = o->getComponent<engine::Sprite>()) {
                s->color = i < stars ? engine::Color{} : kDimmed;
            }
        }
    }
}

void LevelStars::describe(engine::TypeBuilder<LevelStars>& t) {
    t.field("par", &LevelStars::par);
}

void LevelStars::onStart() {
    engine().events().addListener(
        std::string(GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete)),
        engine::listener(*this, "LevelStars", [this] { completed(); }));
}

void LevelStars::completed() {
    engine::GameObject* scripts = world().find("Scripts");
    const Level* level = scripts ? scripts->getComponent<Level>() : nullptr;
    const Pool* pool = scripts ? scripts->getComponent<Pool>() : nullptr;
    if (!level || !pool) {
        return;
    }
    int used = 0;
    for (const engine::ObjectRef& o : pool->constructions) {
        // An element being destroyed can still be listed in the pool, but is no longer part of the
        // bridge.
        used += o.get() && !o.get()->destroying() ? 1 : 0;
    }
    // What is left of each allowance plus what the bridge holds is what the level allowed.
    const int allowance = level->rails + level->props + level->ropes + used;
    stars_ = starsFor(used, allowance, par);
    const char* names[] = {"Star left", "Star middle", "Star right"};
    for (int i = 0; i < 3; ++i) {
        if (engine::GameObject* o = gameObject().findChild(names[i])) {
            if (auto* s = o->getComponent<engine::Sprite>()) {
                s->color = i < stars_ ? engine::Color{} : kDimmed;
            }
        }
    }
    if (engine::GameObject* o = gameObject().findChild("Stars text")) {
        if (auto* text = o->getComponent<engine::CanvasText>()) {
            const TextTable* table = findTextTable(world());
            // English stands in both when there is no text table and when the table gives an empty
            // text.
            auto words = [table](const char* key, const char* english) {
                std::string w = table ? table->text(key) : std::string();
                return w.empty() ? std::string(english) : w;
            };
            text->setText(starsText(used, allowance, par, words(kStarsUsedKey, kStarsUsedEnglish),
                                    words(kStarsNextKey, kStarsNextEnglish)));
        }
    }
    engine::SettingsStore& store = engine().store();
    const GlobalVars* vars = scripts->getComponent<GlobalVars>();
    // Tested only after the panel is filled, so a replay still shows its stars.
    if (vars && vars->watchingReplay) {
        return;  // a replay earns nothing
    }
    if (stars_ > storedStars(store, level->levelNumber)) {
        // Raised in the store: another copy of the game may have stored a better one since.
        store.raiseInt(starsKey(level->levelNumber), stars_, 3);
    }
}
