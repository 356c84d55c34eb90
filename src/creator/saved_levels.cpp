/*
 * Keeps each level as its own text in the settings store, beside a list of numbers that gives
 * their order. Reading goes from ids() through get(), which checks size, nesting, shape and
 * description before it hands a level on; what fails goes to report_ and the rest still loads.
 * add() and remove() change the list and the level's own keys in one batch, and nothing is cached
 * between calls. lendDesign() and keepDesign() bracket a test-play, copying a bridge to the key it
 * is played under and back.
 */
#include "creator/saved_levels.h"

#include <algorithm>
#include <charconv>

#include "level/level_builder.h"
#include "platform/core/format.h"
#include "platform/store/settings_store.h"
#include "shared/store_keys.h"

using nlohmann::json;

std::string cleanLevelName(const std::string& name, const std::string& fallback) {
    std::string out;
    for (unsigned char c : name) {
        // c is unsigned, so the bytes of UTF-8 sequences (0x80 and up) pass; as a signed char they
        // would compare below 0x20 and be dropped.
        if (c >= 0x20 && c != 0x7f) {
            out += static_cast<char>(c);
        }
    }
    if (out.size() > kMaxLevelNameBytes) {
        size_t cut = kMaxLevelNameBytes;
        // Steps back while the first byte to be dropped is a continuation byte: with a two-byte
        // character at 39 and 40, cut goes from 40 to 39 and the whole character goes. Half a
        // character would make json's dump() in put() throw.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut;  // never inside a UTF-8 sequence
        }
        out.resize(cut);
    }
    return out.empty() ? fallback : out;
}

SavedLevels::SavedLevels(engine::SettingsStore& store, Report report)
    : store_(store), report_(std::move(report)) {}

std::string SavedLevels::key(int id) {
    std::string k = kCreatedLevelKeyPrefix;
    return k += std::to_string(id);
}

std::string SavedLevels::designKey(int id) {
    std::string k = kCreatedDesignKeyPrefix;
    return k += std::to_string(id);
}

namespace {

// The key a level that plays as level 0 keeps its design under.
std::string playedDesignKey() {
    std::string k = kDesignKeyPrefix;
    return k += "0";
}

void copyText(engine::SettingsStore& store, const std::string& from, const std::string& to) {
    if (store.hasKey(from)) {
        store.setString(to, store.getString(from));
    } else {
        // Without this, a level that has no bridge yet would show the one left under the target
        // key by an earlier copy.
        store.deleteKey(to);
    }
}

}  // namespace

void SavedLevels::lendDesign(int id) {
    copyText(store_, designKey(id), playedDesignKey());
}

void SavedLevels::keepDesign(int id) {
    copyText(store_, playedDesignKey(), designKey(id));
}

std::vector<int> SavedLevels::ids() const {
    std::vector<int> out;
    const std::string text = store_.getString(kCreatedLevelsKey);
    // A key that exists yet gives back the default holds something other than a string, which an
    // empty text alone would not reveal.
    if (store_.hasKey(kCreatedLevelsKey) && store_.getString(kCreatedLevelsKey, "\x01") == "\x01") {
        report_(std::string(kCreatedLevelsKey) + ": not a list of level numbers; left as it is");
        return out;
    }
    size_t start = 0;
    while (start < text.size()) {
        // With no comma left, find gives npos and min turns it into the end of the text.
        const size_t comma = std::min(text.find(',', start), text.size());
        int id = 0;
        const char* b = text.data() + start;
        const char* e = text.data() + comma;
        auto [end, ec] = std::from_chars(b, e, id);
        // end != e refuses a number with something after it, such as "4x"; an empty piece, as in
        // "1,,4", fails in from_chars.
        if (ec != std::errc() || end != e || id <= 0) {
            report_(std::string(kCreatedLevelsKey) + ": " +
                    engine::quoted(text.substr(start, comma - start)) +
                    " is no level number; left out");
        } else if (std::find(out.begin(), out.end(), id) == out.end() &&
                   out.size() < kMaxSavedLevels) {
            out.push_back(id);
        }
        start = comma + 1;
    }
    return out;
}

void SavedLevels::writeIds(const std::vector<int>& ids) {
    std::string text;
    for (int id : ids) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(id);
    }
    store_.setString(kCreatedLevelsKey, text);
}

std::optional<SavedLevel> SavedLevels::get(int id) const {
    const std::string k = key(id);
    if (!store_.hasKey(k)) {
        report_(k + ": no such level");
        return std::nullopt;
    }
    const std::string text = store_.getString(k);
    // The record wraps the description in one more object, hence one more level of nesting, and
    // needs some bytes for the name. Both limits are tested on the raw text, before the parser
    // sees it.
    if (text.size() > leveldata::kMaxDescriptionBytes + 1024 ||
        leveldata::jsonNesting(text) > leveldata::kMaxNesting + 1) {
        report_(k + ": too long or too deeply nested to be a level; left out");
        return std::nullopt;
    }
    const json record = json::parse(text, nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
        report_(k + ": not a JSON object; left out");
        return std::nullopt;
    }
    if (!record.contains("name") || !record["name"].is_string()) {
        report_(k + ": /name: missing or not a text; left out");
        return std::nullopt;
    }
    if (!record.contains("level")) {
        report_(k + ": /level: missing; left out");
        return std::nullopt;
    }
    if (engine::Status s = leveldata::checkDescription(record["level"], k + " /level"); !s) {
        report_(s.error().message + "; left out");
        return std::nullopt;
    }
    SavedLevel level;
    level.id = id;
    level.name = cleanLevelName(record["name"].get<std::string>(), "?");
    level.level = record["level"];
    return level;
}

std::vector<SavedLevel> SavedLevels::load() const {
    std::vector<SavedLevel> out;
    for (int id : ids()) {
        if (auto level = get(id)) {
            out.push_back(std::move(*level));
        }
    }
    return out;
}

std::optional<int> SavedLevels::add(const std::string& name, const json& level) {
    std::vector<int> list = ids();
    if (list.size() >= kMaxSavedLevels) {
        return std::nullopt;
    }
    // A number no key holds: a listed level that cannot be read, or one left by a list that
    // was lost, is never written over.
    int id = 1;
    // With the list "1,4" and a stray key for 2, the new level becomes 3.
    while (store_.hasKey(key(id)) || std::find(list.begin(), list.end(), id) != list.end()) {
        ++id;
    }
    list.push_back(id);
    store_.batch([&] {
        put({id, name, level});
        writeIds(list);
    });
    return id;
}

// Leaves the list alone, so a number that isn't listed would be stored but never loaded; add()
// lists it in the same batch.
void SavedLevels::put(const SavedLevel& level) {
    const json record = {{"name", cleanLevelName(level.name, "?")}, {"level", level.level}};
    store_.setString(key(level.id), record.dump());
}

void SavedLevels::remove(int id) {
    std::vector<int> list = ids();
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
    store_.batch([&] {
        store_.deleteKey(key(id));
        // add() gives freed numbers out again, so a bridge left here would turn up on a later
        // level.
        store_.deleteKey(designKey(id));
        writeIds(list);
    });
}

std::string SavedLevels::freshName(const std::string& stem) const {
    std::vector<std::string> names;
    for (int id : ids()) {
        if (store_.hasKey(key(id))) {
            // Reads just the name instead of calling get(), so a level whose description fails the
            // check still keeps its name taken.
            const json r = json::parse(store_.getString(key(id)), nullptr, false);
            if (r.is_object() && r.contains("name") && r["name"].is_string()) {
                names.push_back(r["name"].get<std::string>());
            }
        }
    }
    // Ends by n = 51 at the latest, since ids() gives at most 50 levels to take names.
    for (int n = 1;; ++n) {
        std::string name = stem;
        name += ' ';
        name += std::to_string(n);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            return name;
        }
    }
}
