#include "level/global_vars.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/core/format.h"
#include "platform/engine/engine.h"
#include "platform/store/settings_store.h"

std::optional<bool> readSwitchWord(std::string_view stored) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(stored.begin(), stored.end(), blank);
    auto e = std::find_if_not(stored.rbegin(), stored.rend(), blank).base();
    // For text that is all blanks, b ends up at the end and e at the beginning, so the comparison
    // keeps the range valid and gives an empty word, which is no switch.
    std::string word = b < e ? std::string(b, e) : std::string();
    for (char& c : word) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (word == "true") {
        return true;
    }
    if (word == "false") {
        return false;
    }
    return std::nullopt;
}

void GlobalVars::describe(engine::TypeBuilder<GlobalVars>& t) {
    t.field("level", &GlobalVars::level);
    t.field("vehicle", &GlobalVars::vehicle);
    t.field("levelStart", &GlobalVars::levelStart);
    t.field("constructionTypes", &GlobalVars::constructionTypes);
    t.field("buildType", &GlobalVars::buildType);
    t.field("currentCar", &GlobalVars::currentCar);
    t.field("bigPivotsList", &GlobalVars::bigPivotsList);
    t.field("pivotsList", &GlobalVars::pivotsList);
    t.field("levelsSkip", &GlobalVars::levelsSkip);
    t.field("levelsPass", &GlobalVars::levelsPass);
    t.field("sounds", &GlobalVars::sounds);
    t.field("music", &GlobalVars::music);
    t.op("load", &GlobalVars::load);
    t.op("save", &GlobalVars::save);
}

StoredSwitch readStoredSwitch(const engine::SettingsStore& store, std::string_view key,
                              bool current) {
    if (!store.hasKey(key)) {
        return {current, {}};
    }
    const std::string stored = store.getString(key, "");
    if (const std::optional<bool> on = readSwitchWord(stored)) {
        return {*on, {}};
    }
    return {current, store.location() + ": key \"" + std::string(key) + "\" holds \"" + stored +
                         "\", which is neither True nor False; keeping " +
                         (current ? "on" : "off")};
}

std::optional<int> readStoredProgress(const engine::SettingsStore& store) {
    if (!store.hasKey(kProgressKey)) {
        return std::nullopt;
    }
    // An int reads as itself whatever the fallback; a text never reads as either fallback.
    const int asInt = store.getInt(kProgressKey, -1);
    if (asInt == store.getInt(kProgressKey, 0)) {
        return asInt;
    }
    const std::string text = store.getString(kProgressKey, "");
    const size_t b = text.find_first_not_of(" \t");
    const size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos) {
        return std::nullopt;
    }
    std::string_view digits = std::string_view(text).substr(b, e - b + 1);
    // A whole number written with a decimal point ("12.0", as a tool that keeps every number
    // as a real writes it) is that number.
    if (const size_t point = digits.find('.');
        point != std::string_view::npos && point > 0 &&
        digits.find_first_not_of('0', point + 1) == std::string_view::npos) {
        digits = digits.substr(0, point);
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size() || digits.front() == '-') {
        return std::nullopt;
    }
    return value;
}

std::string keepUnreadableProgress(engine::SettingsStore& store) {
    const bool other = store.holdsOtherType(kProgressKey);
    if (!other && (!store.hasKey(kProgressKey) || readStoredProgress(store))) {
        return {};
    }
    // Never over an earlier bad value: each one is somebody's, and only a person can tell.
    std::string aside = std::string(kProgressKey) + "Bad";
    for (int n = 2; store.hasKey(aside) || store.holdsOtherType(aside); ++n) {
        aside = std::string(kProgressKey) + "Bad" + std::to_string(n);
    }
    store.moveKey(kProgressKey, aside);
    return aside;
}

bool GlobalVars::readSwitch(const char* key, bool current) {
    const StoredSwitch read = readStoredSwitch(engine().store(), key, current);
    if (!read.problem.empty()) {
        engine().log().error(read.problem);
    }
    return read.on;
}

void GlobalVars::load() {
    engine::SettingsStore& store = engine().store();
    // Each key on its own: a switch toggled on a fresh store is kept without any progress.
    if (store.hasKey(kProgressKey) || store.holdsOtherType(kProgressKey)) {
        if (const std::optional<int> stored = readStoredProgress(store)) {
            levelsPass = *stored;
        } else {
            const std::string what = store.hasKey(kProgressKey)
                                         ? engine::quoted(store.getString(kProgressKey, ""))
                                         : std::string("a value of another type");
            engine().log().error(store.location() + ": key \"" + kProgressKey + "\" holds " + what +
                                 ", which is no level number; the next completed level "
                                 "keeps it under \"" +
                                 kProgressKey + "Bad\" and is stored");
        }
    }
    if (store.hasKey(kSoundsKey) || store.hasKey(kMusicKey)) {
        sounds = readSwitch(kSoundsKey, sounds);
        music = readSwitch(kMusicKey, music);
        engine().uiAudio().setEnabled(sounds);
    }
    if (store.hasKey(kSkipKey)) {
        levelsSkip = store.getInt(kSkipKey, levelsSkip);
    }
}

void GlobalVars::saveSwitches() {
    engine::SettingsStore& store = engine().store();
    store.batch([&] {
        store.setString(kSoundsKey, sounds ? "True" : "False");
        store.setString(kMusicKey, music ? "True" : "False");
    });
    engine().uiAudio().setEnabled(sounds);
}

void GlobalVars::save() {
    engine::SettingsStore& store = engine().store();
    // What the store holds may be more than load saw: load reads progress only with both
    // switches present, and a text number is no int. Writing less would lose levels.
    const std::optional<int> stored = readStoredProgress(store);
    const bool storedAsText = stored && store.getString(kProgressKey, "").size() > 0;
    store.batch([&] {
        // Raised in the store, not set: another copy of the game on the same data folder may
        // have completed more levels since this one read it.
        if (level >= levelsPass && level >= stored.value_or(0)) {
            if (const std::string aside = keepUnreadableProgress(store); !aside.empty()) {
                engine().log().error(store.location() + ": kept the unreadable \"" + kProgressKey +
                                     "\" under \"" + aside + "\"");
            }
            store.raiseInt(kProgressKey, level);
        } else if (storedAsText) {
            // The same number, as the int the level list reads.
            store.raiseInt(kProgressKey, *stored);
        }
        store.setString(kSoundsKey, sounds ? "True" : "False");
        store.setString(kMusicKey, music ? "True" : "False");
        engine().uiAudio().setEnabled(sounds);
        store.setInt(kSkipKey, levelsSkip);
    });
}

bool levelSkipped(const engine::SettingsStore& store, int levelNumber) {
    const std::optional<int> progress = readStoredProgress(store);
    return store.hasKey(skippedKey(levelNumber)) && !(progress && *progress >= levelNumber);
}

bool levelOpen(const engine::SettingsStore& store, int levelNumber) {
    const std::optional<int> progress = readStoredProgress(store);
    // A skipped level was open when it was skipped; the one after it opens.
    return levelNumber == 1 || (progress && *progress + 1 >= levelNumber) ||
           store.hasKey(skippedKey(levelNumber)) || store.hasKey(skippedKey(levelNumber - 1));
}

void GlobalVars::saveSkip() {
    engine::SettingsStore& store = engine().store();
    const std::optional<int> progress = readStoredProgress(store);
    if (progress && *progress >= level) {
        return;
    }
    store.setInt(skippedKey(level), 1);
}
