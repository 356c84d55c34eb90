/*
 * Turns a player's bridge into JSON text for the settings store and back. writeDesign() writes the
 * strokes in the order given, and parseDesign() returns them in that order or stops at the first
 * problem with an error that points to its place; no partial bridge comes back. Which kinds may be
 * drawn is asked of the current kind table, both for the check and for the wording of its error.
 */
#include "editor/design.h"

#include <nlohmann/json.hpp>

#include "platform/data/json_util.h"
#include "shared/store_keys.h"

using nlohmann::json;

namespace {
// "\"Rail\", \"Prop\" or \"Rope\"": the kinds the table lets a player draw.
std::string drawnKindWords() {
    std::vector<std::string> words;
    for (const ElementKindInfo& k : KindTable::current().rows()) {
        if (k.placeable()) {
            words.push_back(k.name);
        }
    }
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        // Three words give "A", "B" or "C"; two are joined by "or" alone, and a single one stands
        // bare.
        out.append(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ");
        out.append("\"").append(words[i]).append("\"");
    }
    return out;
}
}  // namespace

// SavedLevels builds the key for level 0 on its own from the same prefix, so a change of format
// here must be made there too.
std::string designKey(int levelNumber) {
    std::string key = kDesignKeyPrefix;
    return key += std::to_string(levelNumber);
}

std::string writeDesign(const std::vector<DesignStroke>& strokes) {
    json list = json::array();
    for (const DesignStroke& s : strokes) {
        // The inner braces become [x, y] arrays, since json makes an object only of pairs that
        // start with a string. The kind isn't checked here, but parseDesign() refuses one that
        // isn't placeable.
        list.push_back({{"kind", elementKindName(s.kind)},
                        {"from", {s.from.x, s.from.y}},
                        {"to", {s.to.x, s.to.y}}});
    }
    return json{{"strokes", list}}.dump();
}

engine::Result<std::vector<DesignStroke>> parseDesign(std::string_view text,
                                                      const std::string& label) {
    auto parsed = engine::parseJson(text, label);
    if (!parsed) {
        return parsed.error();
    }
    const json& doc = *parsed;
    if (!doc.is_object()) {
        return engine::dataError(label, "", "expected an object with \"strokes\"");
    }
    // "vehicle" is allowed so that a solution file can be stored as a design as it is.
    if (auto unknown = engine::unknownKey(doc, {"vehicle", "strokes"})) {
        return engine::dataError(label, unknown->pointer(""), unknown->problem);
    }
    auto strokes = doc.find("strokes");
    if (strokes == doc.end() || !strokes->is_array()) {
        // A missing list is reported at the document's root, one of the wrong type at "/strokes".
        return engine::dataError(label, strokes == doc.end() ? "" : "/strokes",
                                 "expected \"strokes\", an array of strokes");
    }
    std::vector<DesignStroke> out;
    for (size_t i = 0; i < strokes->size(); ++i) {
        const json& j = (*strokes)[i];
        const std::string at = "/strokes/" + std::to_string(i);
        if (!j.is_object()) {
            return engine::dataError(label, at, "expected a stroke object with \"kind\"");
        }
        if (auto unknown = engine::unknownKey(j, {"from", "to"}, "a stroke", "kind")) {
            return engine::dataError(label, unknown->pointer(at), unknown->problem);
        }
        auto kind = j.find("kind");
        // A kind that is missing, not a string or of an unknown name ends up as nullopt, so one
        // error below covers them all.
        const std::optional<ElementKind> k = kind != j.end() && kind->is_string()
                                                 ? parseElementKind(kind->get<std::string>())
                                                 : std::nullopt;
        // k is tested first because the table lookup needs a value; a known kind that players
        // can't draw is refused as well.
        if (!k || !elementKindInfo(*k).placeable()) {
            return engine::dataError(label, kind == j.end() ? at : at + "/kind",
                                     std::string("expected \"kind\": ").append(drawnKindWords()));
        }
        DesignStroke s;
        s.kind = *k;
        // The first letter picks the target, 'f' for s.from and anything else for s.to, so a third
        // key would need its own case. A bad second point in the third stroke is reported at
        // "/strokes/2/to".
        for (const char* key : {"from", "to"}) {
            auto p = j.find(key);
            if (p == j.end()) {
                return engine::dataError(label, at, std::string("a stroke needs \"") + key + "\"");
            }
            if (!engine::readVec2(*p, key[0] == 'f' ? s.from : s.to)) {
                return engine::dataError(label, at + "/" + key,
                                         "expected a point [x, y] in world units");
            }
        }
        out.push_back(s);
    }
    return out;
}
