#include "level/global_vars.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/engine.h"
#include "platform/store/settings_store.h"

std::optional<bool> readSwitchWord(std::string_view stored) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(stored.begin(), stored.end(), blank);
    auto e = std::find_if_not(stored.rbegin(), stored.rend(), blank).base();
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

bool GlobalVars::readSwitch(const char* key, bool current) {
    const StoredSwitch read = readStoredSwitch(engine().store(), key, current);
    if (!read.problem.empty()) {
        engine().log().error(read.problem);
    }
    return read.on;
}

void GlobalVars::load() {
    engine::SettingsStore& store = engine().store();
    if (store.hasKey("Levels") && store.hasKey(kSoundsKey) && store.hasKey("music")) {
        levelsPass = store.getInt("Levels", levelsPass);
        sounds = readSwitch(kSoundsKey, sounds);
        music = readSwitch("music", music);
        engine().uiAudio().setEnabled(sounds);
    }
    if (store.hasKey("Skip")) {
        levelsSkip = store.getInt("Skip", levelsSkip);
    }
}

void GlobalVars::save() {
    engine::SettingsStore& store = engine().store();
    store.batch([&] {
        if (level >= levelsPass) {
            store.setInt("Levels", level);
        }
        store.setString(kSoundsKey, sounds ? "True" : "False");
        store.setString("music", music ? "True" : "False");
        engine().uiAudio().setEnabled(sounds);
        store.setInt("Skip", levelsSkip);
    });
}
