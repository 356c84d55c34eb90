/*
 * Turns a JSON level description and a shared template into the object list of a playable scene.
 * parseDescription limits and parses the text, and checkDescription walks it with a Check that
 * keeps the first fault. buildScene then has build copy the template's objects, edit them, fit the
 * zoom and bounds, fill in the level's own values and insert scenery, pieces and pivots. The
 * building half reads the description's fields without testing their types, so checkDescription
 * has to come first. makeLevelScene runs the whole chain for a scene name.
 */
#include "level/level_builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "level/level_code.h"
#include "platform/core/format.h"

namespace leveldata {

using nlohmann::json;

namespace {

// Sprite pixels per world unit (the level camera's pixel scale).
constexpr double kP = 100;

// An empty pointer stands for the whole document and prints as "/". A fault in the fourth piece's
// position reads "label: /pieces/3/at: what".
engine::Error at(const std::string& label, const std::string& pointer, const std::string& what) {
    return engine::Error{label + ": " + (pointer.empty() ? std::string("/") : pointer) + ": " +
                         what};
}

// ---- checks

struct Check {
    // Held by reference, so the label must outlive the Check.
    const std::string& label;
    // Holds the first fault only. Later checks may still run and fail, but they leave this message
    // alone.
    std::optional<engine::Error> error;

    // The result is false in every case, so a check can end with "return fail(...)" and callers
    // can chain checks with && and ||.
    bool fail(const std::string& pointer, const std::string& what) {
        if (!error) {
            error = at(label, pointer, what);
        }
        return false;
    }
    // Both limits are allowed values. The type test comes first because get<double>() throws on a
    // text or a list.
    bool number(const json& j, const std::string& p, double lo, double hi) {
        if (!j.is_number()) {
            return fail(p, "not a number");
        }
        const double v = j.get<double>();
        // NaN compares false with both limits and would slip through the range tests, so
        // finiteness is asked for separately.
        if (!std::isfinite(v) || v < lo || v > hi) {
            return fail(
                p, "outside " + engine::toText(float(lo)) + " to " + engine::toText(float(hi)));
        }
        return true;
    }
    // A number written as 3.0 is refused, since the parser stores it as floating point. The value
    // is compared as 64 bits, so 3000000000 is found too large instead of wrapping to a negative
    // int.
    bool integer(const json& j, const std::string& p, int lo, int hi) {
        if (!j.is_number_integer() || j.get<int64_t>() < lo || j.get<int64_t>() > hi) {
            return fail(
                p, "not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        }
        return true;
    }
    bool point(const json& j, const std::string& p) {
        if (!j.is_array() || j.size() != 2) {
            return fail(p, "not a point [x, y]");
        }
        return number(j[0], p + "/0", -kMaxCoordinate, kMaxCoordinate) &&
               number(j[1], p + "/1", -kMaxCoordinate, kMaxCoordinate);
    }
    // The lower limit of 0.01 units is one sprite pixel at kP = 100, so no piece can have a zero
    // or negative side.
    bool size(const json& j, const std::string& p) {
        if (!j.is_array() || j.size() != 2) {
            return fail(p, "not a size [width, height]");
        }
        return number(j[0], p + "/0", 0.01, kMaxPieceSize) &&
               number(j[1], p + "/1", 0.01, kMaxPieceSize);
    }
    // The length is counted in bytes, so a letter outside ASCII uses up more than one of them.
    bool name(const json& j, const std::string& p) {
        if (!j.is_string()) {
            return fail(p, "not a text");
        }
        const std::string& s = j.get_ref<const std::string&>();
        if (s.empty() || s.size() > kMaxNameBytes) {
            return fail(p, "a name of 1 to " + std::to_string(kMaxNameBytes) + " bytes");
        }
        // A name is a step of an object path: no separator, nothing unprintable.
        for (unsigned char c : s) {
            // c is unsigned for this test: as a signed char, the bytes of UTF-8 letters would be
            // negative and count as control characters.
            if (c == '/' || c < 0x20 || c == 0x7f) {
                return fail(p, "a name holds no \"/\" nor control characters");
            }
        }
        return true;
    }
    // The set of keys is closed, so a misspelt optional key is reported instead of silently
    // falling back to its default.
    bool keys(const json& j, const std::string& p, std::initializer_list<const char*> allowed) {
        if (!j.is_object()) {
            return fail(p, "not an object");
        }
        for (const auto& item : j.items()) {
            const std::string& k = item.key();
            if (std::none_of(allowed.begin(), allowed.end(),
                             [&](const char* a) { return k == a; })) {
                return fail(p + "/" + k, "unknown key");
            }
        }
        return true;
    }
    // Call this before reading j[key]: operator[] on a const json has undefined behaviour when the
    // key is absent.
    bool need(const json& j, const std::string& p, const char* key) {
        if (!j.contains(key)) {
            return fail(p + "/" + key, "missing");
        }
        return true;
    }
};

// True means the piece can be read without further tests, and checkDescription relies on that when
// it takes the name to look for duplicates.
bool checkPiece(Check& c, const json& piece, const std::string& p) {
    if (!piece.is_object() || !piece.contains("kind") || !piece["kind"].is_string()) {
        return c.fail(p + "/kind", "a piece needs a kind: \"ground\", \"platform\" or \"ledge\"");
    }
    const std::string& kind = piece["kind"].get_ref<const std::string&>();
    if (kind == "ground") {
        // The order of this chain matters: keys proves that the piece is an object, need proves
        // that the required keys exist, and only then is piece["name"] read.
        if (!c.keys(piece, p, {"kind", "name", "from", "to", "top", "bottom"}) ||
            !c.need(piece, p, "name") || !c.need(piece, p, "from") || !c.need(piece, p, "to") ||
            !c.need(piece, p, "top") || !c.name(piece["name"], p + "/name")) {
            return false;
        }
        // "bottom" is the one optional key of these four, hence the contains test.
        for (const char* k : {"from", "to", "top", "bottom"}) {
            if (piece.contains(k) &&
                !c.number(piece[k], p + "/" + k, -kMaxCoordinate, kMaxCoordinate)) {
                return false;
            }
        }
        // Equal ends are refused too, as they would give a collider of no width.
        if (piece["from"].get<double>() >= piece["to"].get<double>()) {
            return c.fail(p + "/to", "a ground piece ends right of where it begins");
        }
        // A missing bottom counts as -8, so a piece with its top at -9 and no bottom fails here.
        // groundOf and checkExtent use the same default, and the three must stay equal.
        if (piece.value("bottom", -8.0) >= piece["top"].get<double>()) {
            return c.fail(p + "/bottom", "a ground piece's bottom lies below its top");
        }
        return true;
    }
    if (kind == "platform" || kind == "ledge") {
        if (!c.keys(piece, p, {"kind", "name", "at", "size", "foot", "backdrop"}) ||
            !c.need(piece, p, "name") || !c.need(piece, p, "at") || !c.need(piece, p, "size") ||
            !c.name(piece["name"], p + "/name") || !c.point(piece["at"], p + "/at") ||
            !c.size(piece["size"], p + "/size")) {
            return false;
        }
        // "foot" is in the allowed keys for both kinds so that a platform with a foot gets this
        // message and not "unknown key".
        if (kind == "platform" && piece.contains("foot")) {
            return c.fail(p + "/foot", "only a ledge has a foot");
        }
        // When number() fails it has already stored its own message, and the fail below cannot
        // replace it. The message below therefore shows only for a foot that is a valid number but
        // not lower than the piece's centre.
        if (piece.contains("foot") &&
            (!c.number(piece["foot"], p + "/foot", -kMaxCoordinate, kMaxCoordinate) ||
             piece["foot"].get<double>() >= piece["at"][1].get<double>())) {
            return c.fail(p + "/foot", "a ledge's foot lies below it");
        }
        // Only the form of the name is checked here. Whether such a backdrop exists depends on the
        // template's themes, which pieceObject looks up.
        if (piece.contains("backdrop") && !c.name(piece["backdrop"], p + "/backdrop")) {
            return false;
        }
        return true;
    }
    return c.fail(p + "/kind", "unknown kind " + engine::quoted(kind) +
                                   " (\"ground\", \"platform\" or \"ledge\")");
}

// Every point of the level within its bounds, and the bounds of a size the scenery can draw:
// a hostile code could otherwise ask for sprites of millions of tiles.
void checkExtent(Check& c, const json& d) {
    // Reads every field without a type test, so it may run only after the other checks have found
    // no fault.
    const json& b = d["bounds"];
    const double left = b[0].get<double>(), right = b[1].get<double>();
    const double bottom = b[2].get<double>(), top = b[3].get<double>();
    // Slack for rounding, so that a point meant to lie exactly on a bound is not refused for its
    // last binary digits.
    constexpr double e = 1e-6;
    if (right - left > kMaxLevelWidth) {
        c.fail("/bounds", "wider than " + std::to_string(int(kMaxLevelWidth)) + " units");
        return;
    }
    if (top - bottom > kMaxLevelHeight) {
        c.fail("/bounds", "higher than " + std::to_string(int(kMaxLevelHeight)) + " units");
        return;
    }
    // The four bounds themselves count as inside. A failure does not stop the loops below, but the
    // first one found is the one reported.
    auto inside = [&](double x, double y, const std::string& where) {
        if (x < left - e || x > right + e || y < bottom - e || y > top + e) {
            c.fail(where, "outside the level's bounds");
        }
    };
    for (size_t i = 0; i < d["pivots"].size(); ++i) {
        inside(d["pivots"][i][0].get<double>(), d["pivots"][i][1].get<double>(),
               "/pivots/" + std::to_string(i));
    }
    for (const char* k : {"spawn", "finish", "camera"}) {
        inside(d[k][0].get<double>(), d[k][1].get<double>(), std::string("/") + k);
    }
    for (size_t i = 0; i < d["pieces"].size(); ++i) {
        const json& piece = d["pieces"][i];
        const std::string p = "/pieces/" + std::to_string(i);
        if (piece["kind"] == "ground") {
            // A piece may reach past the bounds (the scenery stops there) but not lie wholly
            // outside them.
            if (piece["from"].get<double>() >= right || piece["to"].get<double>() <= left) {
                c.fail(p, "a ground piece lies outside the level's bounds");
            }
            // Passing the left bound as x makes the sideways test pass by itself, so only the
            // height of the top is judged.
            inside(left, piece["top"].get<double>(), p + "/top");
            // Down to the pit's water at most, where the scenery's fills end.
            if (piece.value("bottom", -8.0) < bottom - 4 - e) {
                c.fail(p + "/bottom", "below the level's bottom bound by more than 4 units");
            }
        } else {
            inside(piece["at"][0].get<double>(), piece["at"][1].get<double>(), p + "/at");
            // A ledge without a foot is judged by -8.3, the default pieceObject builds with. With
            // a bottom bound of -4 the limit is about -8, so such a ledge is refused, while a
            // bound of -5 lets it pass.
            if (piece.value("foot", -8.3) < bottom - 4 - e) {
                c.fail(p + "/foot", "below the level's bottom bound by more than 4 units");
            }
        }
    }
}

// ---- building

// Python's round() of a whole number of pixels: exact halves to the even one, as the level
// tools wrote the shipped scenes.
int64_t pixels(double v) {
    // nearbyint follows the current rounding mode, which is half to even unless a program changes
    // it: 12.5 gives 12 and 13.5 gives 14. std::round would give 13 and 14.
    return static_cast<int64_t>(std::nearbyint(v));
}

json pos3(double x, double y, double z) {
    return json::array({x, y, z});
}

// w and h are in pixels while pos is in world units, so callers multiply their lengths by kP
// first. The sprite is component 0, which fill depends on.
json tiled(const std::string& name, json pos, const std::string& region, double w, double h,
           const char* anchor) {
    return {{"name", name},
            {"position", std::move(pos)},
            {"components", json::array({{{"type", "TiledSprite"},
                                         {"sprite", region},
                                         {"dimensions", json::array({pixels(w), pixels(h)})},
                                         {"anchor", anchor},
                                         {"sortingOrder", 0}}})}};
}

// Takes opposite corners in world units and places the tile by its centre. The sizes are x1 - x0
// and y1 - y0, so the smaller value of each pair has to come first.
json fill(const std::string& name, double x0, double x1, double y0, double y1, double z,
          const json& color) {
    json o = tiled(name, pos3((x0 + x1) / 2, (y0 + y1) / 2, z), "fill", (x1 - x0) * kP,
                   (y1 - y0) * kP, "MiddleCenter");
    o["components"][0]["color"] = color;
    return o;
}

// A null scale leaves the key out of the component altogether.
json sprite(const std::string& name, json pos, const std::string& region, json scale) {
    json c = {{"type", "Sprite"}, {"sprite", region}, {"sortingOrder", 0}};
    if (!scale.is_null()) {
        c["scale"] = std::move(scale);
    }
    return {{"name", name}, {"position", std::move(pos)}, {"components", json::array({c})}};
}

struct Ground {
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;  // the collider's centre and size
};

// A piece from 0 to 10 with its top at 1 and no bottom becomes centre (5, -3.5) and size 10 by 9.
// scenery recovers the edges from these same figures.
Ground groundOf(const json& piece) {
    const double x0 = piece["from"].get<double>(), x1 = piece["to"].get<double>();
    const double top = piece["top"].get<double>(), bottom = piece.value("bottom", -8.0);
    return {piece["name"].get<std::string>(), (x0 + x1) / 2, (top + bottom) / 2, x1 - x0,
            top - bottom};
}

std::string pieceBackdrop(const json& piece, const json& desc) {
    return piece.value("backdrop", desc["backdrop"].get<std::string>());
}

// Expects a piece that checkPiece accepted: whatever is neither ground nor platform is built as a
// ledge. A ground piece gets only its collider here, because scenery draws its soil and turf.
engine::Result<json> pieceObject(const json& piece, const json& desc, const json& themes,
                                 const std::string& label, const std::string& pointer) {
    const std::string kind = piece["kind"].get<std::string>();
    const std::string name = piece["name"].get<std::string>();
    if (kind == "ground") {
        const Ground g = groundOf(piece);
        return json{{"name", name},
                    {"tag", "Ground"},
                    {"position", json::array({g.x, g.y})},
                    {"components", json::array({{{"type", "BoxCollider2D"},
                                                 {"size", json::array({g.w, g.h})},
                                                 {"friction", 0.8}}})}};
    }
    const std::string backdrop = pieceBackdrop(piece, desc);
    // build has already looked up the level's own backdrop, so a miss here comes from the piece's
    // "backdrop" key, and the pointer can name it.
    if (!themes.contains(backdrop)) {
        return at(label, pointer + "/backdrop", "unknown backdrop " + engine::quoted(backdrop));
    }
    const std::string sfx = themes[backdrop]["suffix"].get<std::string>();
    const double x = piece["at"][0].get<double>(), y = piece["at"][1].get<double>();
    const double w = piece["size"][0].get<double>(), h = piece["size"][1].get<double>();
    if (kind == "platform") {
        json body = {{"type", "RigidBody3D"}, {"mass", 20}};
        // The body is written with all three positions and all three rotations frozen.
        for (const char* k : {"freezePositionX", "freezePositionY", "freezePositionZ",
                              "freezeRotationX", "freezeRotationY", "freezeRotationZ"}) {
            body[k] = true;
        }
        // The size goes to three places: the 3D box, the sprite in pixels, and the 2D box of the
        // "Surface" child. They have to change together, or what is drawn and what is touched
        // would differ.
        return json{{"name", name},
                    {"tag", "Plane"},
                    {"position", pos3(x, y, 0)},
                    {"components",
                     json::array({body,
                                  {{"type", "BoxCollider3D"}, {"size", json::array({w, h, 1})}},
                                  {{"type", "PlaneConstruction"}},
                                  {{"type", "SlicedSprite"},
                                   {"sprite", "platform" + sfx},
                                   {"dimensions", json::array({w * kP, h * kP})},
                                   {"borderLeft", 12},
                                   {"borderRight", 12},
                                   {"borderBottom", 10},
                                   {"borderTop", 10}}})},
                    {"children",
                     json::array({{{"name", "Surface"},
                                   {"components",
                                    json::array({{{"type", "RigidBody2D"}, {"isKinematic", true}},
                                                 {{"type", "BoxCollider2D"},
                                                  {"size", json::array({w, h})},
                                                  {"friction", 0.8}}})}}})}};
    }
    // The pillar hangs from the ledge's top edge down to the foot. With the centre at y = 2, a
    // height of 1 and the default foot, the top is at 2.5 and the pillar is 10.8 units, or 1080
    // pixels, long. Its position is relative to the ledge, hence h / 2 and not y + h / 2.
    const double foot = piece.value("foot", -8.3);
    return json{{"name", name},
                {"position", pos3(x, y, 0)},
                {"components",
                 json::array({{{"type", "BoxCollider3D"}, {"size", json::array({w, h, 1})}}})},
                {"children", json::array({tiled("Pillar", pos3(0, h / 2, 1), "pillar" + sfx, w * kP,
                                                (y + h / 2 - foot) * kP, "UpperCenter")})}};
}

struct Bounds {
    double left, right, bottom, top;
};

// Everything drawn behind the play: hills, clouds, the valley and water of the pit, and soil
// with a turf edge over each ground piece (cliff faces where a gap begins).
json scenery(const Bounds& b, const std::vector<Ground>& grounds, const json& theme,
             double beyond) {
    // x0 and x1 lie "beyond" units outside the side bounds, so the backdrop does not stop where
    // the level does. The theme's suffix picks the variant of each sprite region named below.
    const std::string sfx = theme["suffix"].get<std::string>();
    const double x0 = b.left - beyond, x1 = b.right + beyond;
    const double width = x1 - x0, mid = (b.left + b.right) / 2;
    const double deep = b.bottom - 4;  // fills run past the lowest the camera goes
    json kids = json::array();
    kids.push_back(
        tiled("Hills far", pos3(mid, 0.8, 25), "hills_far" + sfx, width * kP, 160, "LowerCenter"));
    kids.push_back(fill("Hills far fill", x0, x1, -0.4, 0.82, 25.5, theme["hillsFarLow"]));
    kids.push_back(tiled("Hills near", pos3(mid, -0.1, 20), "hills_near" + sfx, width * kP, 128,
                         "LowerCenter"));
    kids.push_back(sprite("Valley", pos3(mid, (-0.08 + b.bottom) / 2, 20.5), "valley" + sfx,
                          json::array({width * kP / 8, (-0.08 - b.bottom) * kP / 256, 1})));
    // The gaps are found by one sweep from left to right: edge is the farthest right that ground
    // has reached so far, and a span that begins past it leaves a gap.
    std::vector<std::pair<double, double>> spans;
    for (const Ground& g : grounds) {
        spans.emplace_back(g.x - g.w / 2, g.x + g.w / 2);
    }
    // The description may list its pieces in any order, but the sweep works only on spans sorted
    // by their left end.
    std::sort(spans.begin(), spans.end());
    double edge = b.left;
    std::vector<std::pair<double, double>> gaps;
    for (const auto& [g0, g1] : spans) {
        if (g0 > edge) {
            gaps.emplace_back(edge, g0);
        }
        // The maximum keeps a short piece inside a longer one from pulling the edge back. For
        // spans 0 to 10, 2 to 4 and 12 to 15 the edge stays at 10, and the gap found is 10 to 12,
        // not 4 to 12.
        edge = std::max(edge, g1);
    }
    for (size_t i = 0; i < gaps.size(); ++i) {
        // Water fills each gap to above the pit floor and in front of a fallen vehicle, so a
        // fall ends in a splash the camera can still see.
        const auto [g0, g1] = gaps[i];
        // The surface strip is 48 pixels high and hangs from 0.6 above the bottom bound, so it
        // ends 0.12 above it. The deep water starts 0.2 above the bound, and the overlap leaves no
        // slit between the two.
        kids.push_back(tiled("Water " + std::to_string(i), pos3((g0 + g1) / 2, b.bottom + 0.6, -1),
                             "pit_floor" + sfx, (g1 - g0) * kP, 48, "UpperCenter"));
        kids.push_back(fill("Deep water " + std::to_string(i), g0, g1, deep, b.bottom + 0.2, -1,
                            theme["waterDeep"]));
    }
    // One cloud for each full 5 units: a width of 43 gives 8 clouds spaced 5.375 apart. A width
    // below 5 gives none, and the loop that divides by the count does not run.
    const int clouds = static_cast<int>(std::floor(width / 5));
    for (int i = 0; i < clouds; ++i) {  // a loose row of clouds, the same every run
        // Each cloud starts from the middle of its own share of the width, then even ones move 0.6
        // left and odd ones 0.9 right to break up the spacing.
        const double x = x0 + (i + 0.5) * width / clouds + (i % 2 ? 0.9 : -0.6);
        // The remainders run 0, 2, 1 and repeat, so the scale goes 0.7, 1, 0.85. The height below
        // uses i * 7 and steps through 3.0, 4.1 and 5.2.
        const double scale = 0.7 + 0.15 * ((i * 5) % 3);
        kids.push_back(sprite(
            "Cloud " + std::to_string(i), json::array({x, 3.0 + 1.1 * ((i * 7) % 3), 30 + i % 2}),
            "cloud" + sfx, scale != 1.0 ? json::array({scale, scale, 1}) : json()));
    }
    for (const Ground& g : grounds) {
        const double g0 = g.x - g.w / 2, g1 = g.x + g.w / 2, gtop = g.y + g.h / 2;
        // A side that stops short of the level's bound ends in a cliff. A side that reaches the
        // bound has its soil and turf drawn on to x0 or x1, so no end of the ground shows at the
        // edge of the level.
        const bool gapLeft = g0 > b.left, gapRight = g1 < b.right;
        const double v0 = gapLeft ? g0 : x0, v1 = gapRight ? g1 : x1;
        // The turf is drawn in by 0.2 at a cliff, which leaves the corner to the "turf end" sprite
        // placed 0.12 inside the edge.
        const double t0 = v0 + (gapLeft ? 0.2 : 0), t1 = v1 - (gapRight ? 0.2 : 0);
        // The soil goes down to deep, not to the piece's own bottom. With a top of 1 and a bottom
        // bound of -6 it is 11 units, or 1100 pixels, high.
        kids.push_back(tiled(g.name + " soil", pos3((v0 + v1) / 2, gtop, 3), "terrain" + sfx,
                             (v1 - v0) * kP, (gtop - deep) * kP, "UpperCenter"));
        // The depths are a layering: soil at 3, cliff at 2.9, turf at 2.8 and turf end at 2.7,
        // each nearer to the camera, which build puts at -5.
        kids.push_back(tiled(g.name + " turf", pos3((t0 + t1) / 2, gtop + 0.08, 2.8),
                             "terrain_top" + sfx, (t1 - t0) * kP, 32, "UpperCenter"));
        if (gapRight) {
            kids.push_back(tiled(g.name + " cliff", pos3(g1, gtop, 2.9), "terrain_edge_r" + sfx, 24,
                                 (gtop - deep) * kP, "UpperRight"));
            kids.push_back(sprite(g.name + " turf end", pos3(g1 - 0.12, gtop - 0.08, 2.7),
                                  "grass_cap_r" + sfx, json()));
        }
        if (gapLeft) {
            kids.push_back(tiled(g.name + " cliff", pos3(g0, gtop, 2.9), "terrain_edge_l" + sfx, 24,
                                 (gtop - deep) * kP, "UpperLeft"));
            kids.push_back(sprite(g.name + " turf end", pos3(g0 + 0.12, gtop - 0.08, 2.7),
                                  "grass_cap_l" + sfx, json()));
        }
    }
    return {{"name", "Scenery"}, {"children", std::move(kids)}};
}

// ---- the template's objects, found by path

json* child(json& list, std::string_view name) {
    // A list that is absent arrives here as null and simply holds nothing. Among objects of the
    // same name the first is found. The pointer returned goes stale once the list gains or loses
    // an element.
    if (!list.is_array()) {
        return nullptr;
    }
    for (json& o : list) {
        if (o.is_object() && o.contains("name") && o["name"] == name) {
            return &o;
        }
    }
    return nullptr;
}

// The object at a "/"-separated path of names from the root list, or nullptr.
json* find(json& roots, std::string_view path) {
    // For "Level camera/Sky" the first round finds "Level camera" among the roots and the second
    // looks for "Sky" among its children. On the last step slash is npos, and substr takes all
    // that is left.
    json* list = &roots;
    json* o = nullptr;
    while (true) {
        const size_t slash = path.find('/');
        o = child(*list, path.substr(0, slash));
        if (!o || slash == std::string_view::npos) {
            return o;
        }
        path.remove_prefix(slash + 1);
        if (!o->contains("children")) {
            return nullptr;
        }
        list = &(*o)["children"];
    }
}

// Finds the first component of the type, so a second one of the same type on the object cannot be
// reached this way.
json* component(json& o, std::string_view type) {
    if (!o.contains("components")) {
        return nullptr;
    }
    for (json& c : o["components"]) {
        if (c.value("type", "") == type) {
            return &c;
        }
    }
    return nullptr;
}

// One edit of the template (tools/level_kit.py writes them: diff_objects).
engine::Status applyEdit(json& roots, const json& op, const std::string& where) {
    // Edits run one after another on the same tree, so a path or index refers to the state the
    // earlier edits left. A missing part read with at() throws a json exception, which buildScene
    // turns into an error.
    auto bad = [&](const std::string& what) { return engine::Error{where + ": " + what}; };
    if (!op.is_object() || !op.contains("op") || !op.contains("path") || !op["path"].is_string()) {
        return bad("an edit needs an op and a path");
    }
    const std::string kind = op["op"].get<std::string>();
    const std::string path = op["path"].get<std::string>();
    if (kind == "add") {
        json* list = &roots;
        // An empty path means the root list itself.
        if (!path.empty()) {
            json* parent = find(roots, path);
            if (!parent) {
                return bad("no object " + engine::quoted(path));
            }
            // operator[] creates a null entry when the parent has no children yet, and the test
            // below makes a list of it.
            list = &(*parent)["children"];
            if (list->is_null()) {
                *list = json::array();
            }
        }
        // Without "before", or when no object in the list has that name, the iterator is the end
        // and the object is appended.
        auto it = list->end();
        if (op.contains("before")) {
            it = std::find_if(list->begin(), list->end(),
                              [&](const json& o) { return o.value("name", "") == op["before"]; });
        }
        list->insert(it, op.at("object"));
        return {};
    }
    json* o = find(roots, path);
    if (!o) {
        return bad("no object " + engine::quoted(path));
    }
    if (kind == "remove") {
        const size_t slash = path.rfind('/');
        // The parent needs no null test: o was just found by walking through it.
        json& list =
            slash == std::string::npos ? roots : (*find(roots, path.substr(0, slash)))["children"];
        for (auto it = list.begin(); it != list.end(); ++it) {
            // Compares addresses, not names, so the very object that find returned is removed. The
            // loop must stop there, because erase invalidates its iterator.
            if (&*it == o) {
                list.erase(it);
                break;
            }
        }
        return {};
    }
    if (kind == "set") {
        // Each value replaces the old one whole, without merging, and keys that are not listed
        // stay as they are.
        for (const auto& [k, v] : op.at("keys").items()) {
            (*o)[k] = v;
        }
        return {};
    }
    // The new component goes to the end, so the indices that "fields" edits use for the existing
    // ones stay right. An object without components gets the list here.
    if (kind == "component") {
        (*o)["components"].push_back(op.at("component"));
        return {};
    }
    if (kind == "fields") {
        const size_t i = op.at("component").get<size_t>();
        if (!o->contains("components") || i >= (*o)["components"].size()) {
            return bad("no component " + std::to_string(i) + " on " + engine::quoted(path));
        }
        json& c = (*o)["components"][i];
        for (const auto& [k, v] : op.at("fields").items()) {
            c[k] = v;
        }
        // Removal comes last, so a key listed under both "fields" and "remove" ends up gone.
        // Removing a key that is absent does nothing.
        for (const json& k : op.value("remove", json::array())) {
            c.erase(k.get<std::string>());
        }
        return {};
    }
    return bad("unknown edit " + engine::quoted(kind));
}

// Also drops the binary tail of a sum: 12.300000000000001 prints as "12.3" and is read back as the
// double nearest to 12.3.
double fixed1(double v) {
    // Python's round(v, 1): the nearest tenth of the exact value, as the tools wrote it.
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", v);
    return std::strtod(text, nullptr);
}

// Works on a description that passed checkDescription. Errors in what the description asks for
// carry its label and a pointer, while faults of the template are reported under kTemplatePath.
engine::Result<json> build(const json& desc, const json& tmpl, const std::string& label) {
    const json& themes = tmpl.at("themes");
    const std::string backdrop = desc["backdrop"].get<std::string>();
    if (!themes.contains(backdrop)) {
        return at(label, "/backdrop", "unknown backdrop " + engine::quoted(backdrop));
    }
    const json& theme = themes[backdrop];
    const std::string sfx = theme["suffix"].get<std::string>();
    const int number = desc.value("level", 0);
    const bool end = desc.value("end", false);

    // A copy, so the caller's template stays unchanged and a failed build leaves nothing half
    // edited.
    json objects = tmpl.at("objects");
    if (end) {
        for (const json& op : tmpl.at("patches").at("end")) {
            if (engine::Status s = applyEdit(objects, op, kTemplatePath); !s) {
                return s.error();
            }
        }
    }
    if (desc.contains("tip")) {
        // A tip selects the template's patch stored under "tip " plus its name. It is applied
        // after the "end" patch, so it meets the objects as that patch left them.
        const std::string key = "tip " + desc["tip"].get<std::string>();
        if (!tmpl["patches"].contains(key)) {
            return at(label, "/tip",
                      "unknown tip " + engine::quoted(desc["tip"].get<std::string>()));
        }
        for (const json& op : tmpl["patches"][key]) {
            if (engine::Status s = applyEdit(objects, op, kTemplatePath); !s) {
                return s.error();
            }
        }
    }
    const json& in = tmpl.at("interstitial");
    if (number >= in.at("from").get<int>()) {
        for (const json& path : in.at("buttons")) {
            // A listed button that is not in this scene, for instance because a patch removed it,
            // is passed over without an error.
            if (json* button = find(objects, path.get<std::string>())) {
                if (json* item = component(*button, "UIItem")) {
                    json& calls = (*item)["OnClick"];
                    // Inserted in front, so the call stands ahead of those the button already
                    // lists.
                    calls.insert(calls.begin(), in.at("call"));
                }
            }
        }
    }

    // The view: the widest zoom holds the spawn, the pivots and the flag on a 4:3 screen, and
    // the top bound rises (sky only) where that view is taller than the bounds.
    const json& view = tmpl.at("view");
    std::vector<double> xs, ys;
    for (const json& p : desc["pivots"]) {
        xs.push_back(p[0].get<double>());
        ys.push_back(p[1].get<double>());
    }
    for (const char* k : {"spawn", "finish"}) {
        xs.push_back(desc[k][0].get<double>());
        ys.push_back(desc[k][1].get<double>());
    }
    const double margin = view.at("frameMargin").get<double>();
    const double halfX = view.at("halfView")[0].get<double>();
    const double halfY = view.at("halfView")[1].get<double>();
    // Half of the spread plus the margin is the half view needed. Points from -6 to 10 with a
    // margin of 2 need 10, so a halfX of 8 allows a zoom of 0.8.
    const double needX =
        (*std::max_element(xs.begin(), xs.end()) - *std::min_element(xs.begin(), xs.end())) / 2 +
        margin;
    const double needY =
        (*std::max_element(ys.begin(), ys.end()) - *std::min_element(ys.begin(), ys.end())) / 2 +
        margin;
    // The smallest of the three wins: a level that fits easily keeps minZoom, and a wide or high
    // one goes lower.
    double zoom = std::min({view.at("minZoom").get<double>(), halfX / needX, halfY / needY});
    zoom = std::floor(zoom * 100) / 100;  // a round figure, never above the fit
    Bounds b{desc["bounds"][0].get<double>(), desc["bounds"][1].get<double>(),
             desc["bounds"][2].get<double>(), desc["bounds"][3].get<double>()};
    // Rounding down turns a fit below 0.01 into 0, and testing that first avoids a division by
    // zero. The view is 2 * halfX / zoom wide: with a halfX of 8 and a zoom of 0.8 the bounds must
    // be at least 20 units apart.
    if (zoom <= 0 || b.right - b.left < 2 * halfX / zoom) {
        return at(label, "/bounds",
                  "narrower than the view that shows the spawn, the pivots "
                  "and the flag");
    }
    // The view's height is rounded up to a tenth before it is added. With a halfY of 6, a zoom of
    // 0.83 and the bottom at -6, the view is 14.46 high, taken as 14.5, so the top is at least
    // 8.5.
    b.top = std::max(b.top, fixed1(b.bottom + std::ceil(2 * halfY / zoom * 10) / 10));

    // These pointers reach into objects, so nothing may be added to or removed from its lists
    // while they are in use. That is why the built objects are inserted at the very end.
    json* scripts = find(objects, "Scripts");
    json* levelC = scripts ? component(*scripts, "Level") : nullptr;
    json* camera = find(objects, "Level camera");
    json* sky = find(objects, "Level camera/Sky");
    json* stars = find(objects, "GameMenu/Level complete");
    json* bounds = find(objects, "Bounds");
    json* spawn = find(objects, "Spawn");
    json* finish = find(objects, "Finish");
    json* pit = find(objects, "Pit floor");
    json* music = find(objects, "Music");
    // Everything the code below dereferences is tested here at once, before the first field is
    // written.
    if (!levelC || !camera || !sky || !stars || !bounds || !spawn || !finish || !pit || !music ||
        !component(*camera, "Camera") || !component(*camera, "TouchActions") ||
        !component(*camera, "CameraZoom") || !component(*stars, "LevelStars") ||
        !component(*pit, "BoxCollider2D") || !component(*music, "AudioSource") ||
        !sky->contains("components")) {
        return engine::Error{std::string(kTemplatePath) +
                             ": lacks an object or component every level needs"};
    }
    const json& allow = desc["allowances"];
    json& level = *levelC;
    level["levelNumber"] = number;
    level["rails"] = allow["rails"];
    level["props"] = allow["props"];
    level["ropes"] = allow["ropes"];
    level["endLevel"] = end;
    // Whatever the template holds is cleared first, so a level without other allowances does not
    // inherit them. "par" is treated the same way further down.
    level.erase("otherAllowances");
    if (allow.contains("others") && !allow["others"].empty()) {
        json others = json::array();
        for (const auto& [k, v] : allow["others"].items()) {  // sorted by name, as the tools
            // Slot and count are joined by a space, as in "rope_b 2". checkDescription allows no
            // space in a slot, so the two can be told apart again.
            others.push_back(k + " " + std::to_string(v.get<int>()));
        }
        level["otherAllowances"] = others;
    }
    (*camera)["position"] =
        pos3(desc["camera"][0].get<double>(), desc["camera"][1].get<double>(), -5);
    (*component(*camera, "Camera"))["background"] = theme["sky"];
    (*component(*camera, "TouchActions"))["minScale"] = zoom;
    (*component(*camera, "CameraZoom"))["leastZoom"] = zoom;
    (*sky)["components"][0]["sprite"] = "sky" + sfx;
    json& starsC = *component(*stars, "LevelStars");
    starsC.erase("par");
    if (desc.contains("par")) {
        starsC["par"] = desc["par"];
    }
    // The side bounds get only an x and the bottom and top only a y, with 0 for the other. b.top
    // is the raised value, not the one from the description.
    for (auto [name, x, y] : {std::tuple{"Left", b.left, 0.0}, std::tuple{"Right", b.right, 0.0},
                              std::tuple{"Bottom", 0.0, b.bottom}, std::tuple{"Top", 0.0, b.top}}) {
        json* side = child((*bounds)["children"], name);
        if (!side) {
            return engine::Error{std::string(kTemplatePath) + ": Bounds lacks " + name};
        }
        (*side)["position"] = json::array({x, y});
    }
    (*spawn)["position"] = pos3(desc["spawn"][0].get<double>(), desc["spawn"][1].get<double>(), 0);
    (*finish)["position"] =
        pos3(desc["finish"][0].get<double>(), desc["finish"][1].get<double>(), 0);
    (*pit)["position"] = json::array({(b.left + b.right) / 2, b.bottom - 0.5});
    (*component(*pit, "BoxCollider2D"))["size"] = json::array({b.right - b.left, 1});
    (*component(*music, "AudioSource"))["clip"] = theme["music"];

    // The built objects go after the template's builtAfter: the scenery, the pieces in their
    // order, the big pivots.
    json built = json::array();
    // All ground pieces are gathered before anything is built, because scenery must know every
    // span to find the gaps between them.
    std::vector<Ground> grounds;
    for (const json& piece : desc["pieces"]) {
        if (piece["kind"] == "ground") {
            grounds.push_back(groundOf(piece));
        }
    }
    built.push_back(scenery(b, grounds, theme, view.at("sceneryBeyond").get<double>()));
    // The scenery is element 0 of built, so piece i lands at i + 1 and the pivots follow. The name
    // check below turns positions back into pointers by this order.
    for (size_t i = 0; i < desc["pieces"].size(); ++i) {
        auto o =
            pieceObject(desc["pieces"][i], desc, themes, label, "/pieces/" + std::to_string(i));
        if (!o) {
            return o.error();
        }
        built.push_back(std::move(*o));
    }
    for (size_t i = 0; i < desc["pivots"].size(); ++i) {
        const json& p = desc["pivots"][i];
        built.push_back({{"template", tmpl.at("pivot")},
                         {"name", "Big pivot " + std::to_string(i)},
                         {"position", p}});
    }
    // A piece may not take the name of an object of the scene: components find "Scripts",
    // the bounds and the spawn by name.
    std::set<std::string> names;
    // Only root objects count here; names deeper in the tree may be reused by a piece.
    for (const json& o : objects) {
        names.insert(o.value("name", ""));
    }
    const size_t pieces = desc["pieces"].size();
    for (size_t i = 0; i < built.size(); ++i) {
        // built's own names join the set as they pass, so a piece called "Scenery" or "Big pivot
        // 0" is caught as well. With 3 pieces, position 2 is reported as /pieces/1/name and
        // position 4 as /pivots/0.
        if (!names.insert(built[i]["name"].get<std::string>()).second) {
            const std::string where = i == 0        ? std::string()
                                      : i <= pieces ? "/pieces/" + std::to_string(i - 1) + "/name"
                                                    : "/pivots/" + std::to_string(i - 1 - pieces);
            return at(label, where,
                      "the name " + engine::quoted(built[i]["name"].get<std::string>()) +
                          " is taken by another object of the level");
        }
    }
    json* after = child(objects, tmpl.at("builtAfter").get<std::string>());
    if (!after) {
        return engine::Error{std::string(kTemplatePath) + ": no object " +
                             engine::quoted(tmpl.at("builtAfter").get<std::string>())};
    }
    // A json array keeps its elements side by side, so the distance from the first one is the
    // index. It has to be taken before the insert, which may move the elements and leave after
    // dangling.
    const auto place = objects.begin() + (after - &objects[0]) + 1;
    objects.insert(place, built.begin(), built.end());
    return json{{"objects", std::move(objects)}};
}

}  // namespace

std::string descriptionPath(std::string_view sceneName) {
    return "Levels/" + std::string(sceneName) + ".json";
}

// Counts brackets in the raw text, so the depth is known before a tree is built from it.
// {"a":[[1]]} gives 3, and {"a":"[["} gives 1 because brackets inside a text do not count. Whether
// brackets match is left to the parser.
int jsonNesting(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the character after a backslash, so an escaped quote does not end the
                // text.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// After the early returns for keys and format the checks go on past a fault, though only the first
// is reported. Each later section must therefore guard its own types and not count on an earlier
// one having passed.
engine::Status checkDescription(const json& d, const std::string& label) {
    Check c{label, std::nullopt};
    auto done = [&]() -> engine::Status {
        return c.error ? engine::Status(*c.error) : engine::Status();
    };
    // Both this test and the one for required keys return at once, since the code below reads
    // those keys directly.
    if (!c.keys(d, "",
                {"format", "level", "backdrop", "allowances", "pivots", "pieces", "spawn", "finish",
                 "bounds", "camera", "end", "tip", "par", "vehicle", "tooHeavy"})) {
        return done();
    }
    for (const char* k : {"format", "backdrop", "allowances", "pivots", "pieces", "spawn", "finish",
                          "bounds", "camera"}) {
        if (!c.need(d, "", k)) {
            return done();
        }
    }
    // Stops here too, because the remaining rules describe this format only.
    if (!d["format"].is_number_integer() || d["format"].get<int64_t>() != kFormat) {
        c.fail("/format", "format " + d["format"].dump() + " is not the one this game reads (" +
                              std::to_string(kFormat) + ")");
        return done();
    }
    if (d.contains("level")) {
        c.integer(d["level"], "/level", 0, kMaxLevelNumber);
    }
    c.name(d["backdrop"], "/backdrop");
    const json& allow = d["allowances"];
    if (c.keys(allow, "/allowances", {"rails", "props", "ropes", "others"})) {
        for (const char* k : {"rails", "props", "ropes"}) {
            if (c.need(allow, "/allowances", k)) {
                c.integer(allow[k], std::string("/allowances/") + k, 0, kMaxAllowance);
            }
        }
        if (allow.contains("others")) {
            const json& others = allow["others"];
            if (!others.is_object() || others.size() > 16) {
                c.fail("/allowances/others", "an object of at most 16 kinds");
            } else {
                for (const auto& [k, v] : others.items()) {
                    const std::string p = "/allowances/others/" + k;
                    // The lambda takes an unsigned char because isalnum is undefined for negative
                    // values other than EOF, which bytes above 0x7f could become.
                    const bool word = !k.empty() && k.size() <= kMaxNameBytes &&
                                      std::all_of(k.begin(), k.end(), [](unsigned char ch) {
                                          return std::isalnum(ch) != 0 || ch == '_';
                                      });
                    if (!word) {
                        c.fail(p, "a kind's slot is a word of letters and digits");
                    }
                    c.integer(v, p, 0, kMaxAllowance);
                }
            }
        }
    }
    // The length is tested before the loop, so an overlong list is refused without visiting its
    // points.
    if (!d["pivots"].is_array() || d["pivots"].size() > kMaxPivots) {
        c.fail("/pivots", "a list of at most " + std::to_string(kMaxPivots) + " points");
    } else {
        for (size_t i = 0; i < d["pivots"].size(); ++i) {
            c.point(d["pivots"][i], "/pivots/" + std::to_string(i));
        }
    }
    if (!d["pieces"].is_array() || d["pieces"].size() > kMaxPieces) {
        c.fail("/pieces", "a list of at most " + std::to_string(kMaxPieces) + " pieces");
    } else {
        std::set<std::string> names;
        for (size_t i = 0; i < d["pieces"].size(); ++i) {
            const std::string p = "/pieces/" + std::to_string(i);
            // && keeps the name from being read unless checkPiece accepted the piece. Names are
            // compared among the pieces here, and build compares them with the rest of the scene.
            if (checkPiece(c, d["pieces"][i], p) &&
                !names.insert(d["pieces"][i]["name"].get<std::string>()).second) {
                c.fail(p + "/name", "another piece has this name");
            }
        }
    }
    for (const char* k : {"spawn", "finish", "camera"}) {
        c.point(d[k], std::string("/") + k);
    }
    const json& b = d["bounds"];
    if (!b.is_array() || b.size() != 4) {
        c.fail("/bounds", "not [left, right, bottom, top]");
    } else if (c.number(b[0], "/bounds/0", -kMaxCoordinate, kMaxCoordinate) &&
               c.number(b[1], "/bounds/1", -kMaxCoordinate, kMaxCoordinate) &&
               c.number(b[2], "/bounds/2", -kMaxCoordinate, kMaxCoordinate) &&
               c.number(b[3], "/bounds/3", -kMaxCoordinate, kMaxCoordinate)) {
        // Reached only when all four are numbers in range. Equal bounds are refused as well, so
        // the level has some width and height.
        if (b[0].get<double>() >= b[1].get<double>()) {
            c.fail("/bounds/1", "the right bound lies right of the left one");
        } else if (b[2].get<double>() >= b[3].get<double>()) {
            c.fail("/bounds/3", "the top bound lies above the bottom one");
        }
    }
    // checkExtent reads values without testing them, so one fault anywhere above rules it out. The
    // optional keys below do not matter to it and can follow.
    if (!c.error) {
        checkExtent(c, d);
    }
    if (d.contains("end") && !d["end"].is_boolean()) {
        c.fail("/end", "not true or false");
    }
    if (d.contains("tip")) {
        c.name(d["tip"], "/tip");
    }
    if (d.contains("par")) {
        c.integer(d["par"], "/par", 0, 999);
    }
    if (d.contains("vehicle")) {
        c.integer(d["vehicle"], "/vehicle", 0, 999);
    }
    if (d.contains("tooHeavy")) {
        if (!d["tooHeavy"].is_array() || d["tooHeavy"].size() > 64) {
            c.fail("/tooHeavy", "a list of at most 64 vehicle numbers");
        } else {
            for (size_t i = 0; i < d["tooHeavy"].size(); ++i) {
                c.integer(d["tooHeavy"][i], "/tooHeavy/" + std::to_string(i), 0, 999);
            }
        }
    }
    return done();
}

// The order goes from cheap to costly: size, then depth, then the parse, then the rules. The
// parser therefore sees only text of limited length and nesting.
engine::Result<json> parseDescription(std::string_view text, const std::string& label) {
    if (text.size() > kMaxDescriptionBytes) {
        return engine::Error{label + ": holds more than " + std::to_string(kMaxDescriptionBytes) +
                             " bytes"};
    }
    if (jsonNesting(text) > kMaxNesting) {
        return engine::Error{label + ": nests lists and objects more than " +
                             std::to_string(kMaxNesting) + " deep"};
    }
    json d;
    try {
        d = json::parse(text);
    } catch (const json::parse_error& e) {
        return engine::Error{label + ": not JSON (at byte " + std::to_string(e.byte) + ")"};
    }
    if (engine::Status s = checkDescription(d, label); !s) {
        return s.error();
    }
    return d;
}

// Expects a description that already passed checkDescription, since a json exception raised in
// build is put down to the template.
engine::Result<json> buildScene(const json& desc, const json& tmpl, const std::string& label) {
    try {
        return build(desc, tmpl, label);
    } catch (const json::exception& e) {
        // The description is checked; only a template that lacks what it must hold gets here.
        return engine::Error{std::string(kTemplatePath) + ": " + e.what()};
    }
}

engine::Result<json> buildScene(const json& desc, const engine::Resources& resources,
                                const std::string& label) {
    auto text = resources.readFile(kTemplatePath);
    if (!text) {
        return text.error();
    }
    // With exceptions turned off a syntax error yields a discarded value, which the next test
    // catches along with a template that is not an object.
    json tmpl = json::parse(*text, nullptr, false);
    if (tmpl.is_discarded() || !tmpl.is_object()) {
        return engine::Error{std::string(kTemplatePath) + ": not a JSON object"};
    }
    return buildScene(desc, tmpl, label);
}

// There are three outcomes: nullopt when the name has no level description, an error when there is
// one but it cannot be used, and otherwise the scene as JSON text with its source label.
std::optional<engine::Result<engine::Registry::MadeScene>> makeLevelScene(
    std::string_view name, const engine::Resources& resources) {
    if (name == kSharedScene) {
        // The shared scene has no file to fall back on, so a missing level is an error and not
        // nullopt.
        if (!sharedLevel()) {
            return engine::Error{"no level code has been opened"};
        }
        auto scene = buildScene(asSharedLevel(*sharedLevel()), resources, "level code");
        if (!scene) {
            return scene.error();
        }
        return engine::Registry::MadeScene{scene->dump(), "level code"};
    }
    const std::string path = descriptionPath(name);
    // A non-empty answer for the path means only that the name is not one of these levels, so it
    // is not reported as an error.
    if (!resources.check(path).empty()) {
        return std::nullopt;
    }
    std::error_code ec;
    // The error_code overload returns false instead of throwing when the path cannot be examined,
    // and such a path counts as no description.
    if (auto file = resources.resolve(path);
        !file || !std::filesystem::is_regular_file(*file, ec)) {
        return std::nullopt;
    }
    // From here on the description is known to exist, so a failure is passed on as an error.
    auto text = resources.readFile(path);
    if (!text) {
        return text.error();
    }
    auto desc = parseDescription(*text, path);
    if (!desc) {
        return desc.error();
    }
    auto scene = buildScene(*desc, resources, path);
    if (!scene) {
        return scene.error();
    }
    return engine::Registry::MadeScene{scene->dump(), path};
}

}  // namespace leveldata
