/*
 * Judges levels by playing them through a run function the caller supplies, and turns the outcomes
 * into reports, table rows and a summary line. checkLevel leads: it reads the scene and the
 * solutions, then plays the solution, its reorderings, a second solution, no bridge, the bridge
 * less one element, naive designs and the other vehicles, in that order. A run that returns an
 * error ends the level's checks at that point, and the report keeps what was found so far. The
 * order helpers need the pivots from readLayout, because a stroke can start only where a point
 * already exists. A separate part at the end looks for reserved placeholder hosts in the service
 * settings.
 */
#include "app/validate.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "constructions/element_kind.h"
#include "level/level_builder.h"
#include "platform/core/format.h"
#include "platform/core/random.h"
#include "platform/data/json_util.h"

namespace play {

// Places match within a tolerance on each axis, so coordinates that went through text and rounding
// still meet: 2.00005 matches 2, while 2.001 does not.
bool samePlace(engine::Vec2 a, engine::Vec2 b) {
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f;
}

namespace {

bool isElement(const Stroke& s) {
    const std::optional<ElementKind> k = parseElementKind(s.kind);
    return k && elementKindInfo(*k).placeable();
}

// A run that could not be played as asked is bad input, not a check that failed.
bool unplayable(const engine::Error& e) {
    // The kind of failure is known only by how its message begins. Putting other text before
    // kVehicleError on the way here would turn bad input into an ordinary failed check.
    return e.message.starts_with(kVehicleError);
}

CheckedRun checked(const PlayOutcome& o) {
    // The values are matched to CheckedRun by position, so their order must follow that struct's
    // fields.
    return {o.completed, o.seconds, o.elements,   o.jointsBroken,
            o.peakLoad,  o.failure, o.verdictSeen};
}

std::string fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Width is counted in bytes. Text already as wide as the column or wider is returned unchanged,
// with no space after it; cell handles columns where that can happen.
std::string pad(std::string s, size_t width) {
    if (s.size() < width) {
        s.append(width - s.size(), ' ');
    }
    return s;
}

// " (fell)", or nothing for an empty word.
std::string inParens(const std::string& word) {
    return word.empty() ? std::string() : std::string(" (").append(word).append(")");
}

bool among(const std::vector<engine::Vec2>& points, engine::Vec2 p) {
    return std::any_of(points.begin(), points.end(),
                       [&](engine::Vec2 q) { return samePlace(p, q); });
}

// The strokes in the drawable order nearest to want (lower first).
std::vector<Stroke> drawable(const std::vector<Stroke>& strokes, std::vector<engine::Vec2> points,
                             const std::vector<double>& want) {
    // Greedy: each turn takes, among the undrawn strokes whose start exists by now, the one with
    // the lowest want, then adds both its ends as points. With one pivot A and the strokes A to B
    // and B to C, asking for the reverse still draws A to B first, as B does not exist before it.
    std::vector<Stroke> out;
    std::vector<bool> drawn(strokes.size(), false);
    while (out.size() < strokes.size()) {
        size_t best = strokes.size();
        for (size_t i = 0; i < strokes.size(); ++i) {
            // A best equal to strokes.size() means nothing has been picked yet. The strict
            // comparison leaves ties to the earlier stroke.
            if (!drawn[i] && among(points, strokes[i].from) &&
                (best == strokes.size() || want[i] < want[best])) {
                best = i;
            }
        }
        if (best == strokes.size()) {
            break;  // not drawable at all; the solution's own run says so
        }
        drawn[best] = true;
        out.push_back(strokes[best]);
        points.push_back(strokes[best].from);
        points.push_back(strokes[best].to);
    }
    return out;
}

}  // namespace

std::vector<DrawingOrder> drawingOrders(const std::vector<Stroke>& strokes,
                                        const std::vector<engine::Vec2>& pivots) {
    // A start that is neither a pivot nor an end of an earlier stroke is taken as a point the
    // level itself offers, since the given order uses it. Without adding it, the strokes that hang
    // from it would be left out of every order.
    std::vector<engine::Vec2> points = pivots;
    std::vector<engine::Vec2> reached;
    for (const Stroke& s : strokes) {
        if (!among(reached, s.from) && !among(points, s.from)) {
            points.push_back(s.from);
        }
        reached.push_back(s.from);
        reached.push_back(s.to);
    }
    std::vector<DrawingOrder> out;
    std::vector<double> want(strokes.size());
    for (size_t i = 0; i < strokes.size(); ++i) {
        // The last stroke gets the lowest value: three strokes get 0, -1 and -2, so the third is
        // wanted first.
        want[i] = -double(i);
    }
    out.push_back({"reversed", drawable(strokes, points, want)});
    for (int k = 1; k <= kShuffledOrders; ++k) {
        // The generator is built from k alone, so a given solution gets the same shuffles every
        // time and a failing "shuffle 3" can be played again.
        engine::Random random{uint64_t(k)};
        for (double& w : want) {
            w = random.value();
        }
        out.push_back({"shuffle " + std::to_string(k), drawable(strokes, points, want)});
    }
    return out;
}

int LevelLayout::allowanceTotal() const {
    int total = 0;
    for (const auto& [kind, count] : allowances) {
        total += count;
    }
    return total;
}

engine::Result<nlohmann::json> levelScene(const std::filesystem::path& assets, int level) {
    const std::string name = "Level" + std::to_string(level);
    const engine::Resources resources(assets);
    if (auto made = leveldata::makeLevelScene(name, resources)) {
        // An empty outer value means the level has no description, and the scene file is tried
        // next. A description that is there but fails is an error at once and does not fall back
        // to the scene file.
        if (!*made) {
            return made->error();
        }
        return nlohmann::json::parse((*made)->text);
    }
    std::error_code ec;
    const std::filesystem::path scene = assets / engine::Resources::scenePath(name);
    if (!std::filesystem::is_regular_file(scene, ec)) {
        return engine::Error{"there is no level " + std::to_string(level) + " (no description " +
                             (assets / leveldata::descriptionPath(name)).string() + " nor scene " +
                             scene.string() + ")"};
    }
    std::ifstream in(scene);
    // Parsed without exceptions: broken text gives a discarded value, which becomes an error
    // naming the scene.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        return engine::Error{scene.string() + ": not JSON"};
    }
    return doc;
}

LevelLayout readLayout(const nlohmann::json& doc) {
    LevelLayout out;
    // A document of another shape gives an empty layout instead of an error: no pivots and no
    // allowances.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        return out;
    }
    const nlohmann::json* level = nullptr;
    for (const nlohmann::json& o : doc["objects"]) {
        if (!o.is_object()) {
            continue;
        }
        // Only objects at the top level of the scene are looked at. A pivot without two leading
        // numbers in its position is skipped.
        if (o.value("template", "") == "Prefabs/BigPivot") {
            const auto p = o.find("position");
            if (p != o.end() && p->is_array() && p->size() >= 2 && (*p)[0].is_number() &&
                (*p)[1].is_number()) {
                out.pivots.push_back({(*p)[0].get<float>(), (*p)[1].get<float>()});
            }
        }
        // The first object with a Level component decides; later objects are no longer searched
        // for one.
        if (const auto c = o.find("components"); !level && c != o.end() && c->is_array()) {
            for (const nlohmann::json& comp : *c) {
                if (comp.is_object() && comp.value("type", "") == "Level") {
                    level = &comp;
                }
            }
        }
    }
    // "rails 3" in otherAllowances, or the Level's own field named as the slot.
    auto slotCount = [&](const std::string& slot) {
        if (!level) {
            return 0;
        }
        // The component's own integer field wins; otherAllowances is read only when there is none.
        if (const auto f = level->find(slot); f != level->end() && f->is_number_integer()) {
            return f->get<int>();
        }
        if (const auto others = level->find("otherAllowances");
            others != level->end() && others->is_array()) {
            for (const nlohmann::json& o : *others) {
                const std::string text = o.is_string() ? o.get<std::string>() : std::string();
                // The space after the slot keeps "rails" from matching a longer name that starts
                // the same way. For "rails 3" the number is read from offset 6, just past "rails
                // ".
                if (text.starts_with(slot + " ")) {
                    return std::atoi(text.c_str() + slot.size() + 1);
                }
            }
        }
        return 0;
    };
    for (const ElementKindInfo& k : elementKinds()) {
        if (k.placeable() && !k.allowance.empty()) {
            // A negative count becomes 0, so it cannot lower allowanceTotal. Kinds that are not
            // placeable or have no allowance name get no entry.
            out.allowances.emplace_back(k.kind, std::max(0, slotCount(k.allowance)));
        }
    }
    return out;
}

std::filesystem::path secondSolutionPath(const std::filesystem::path& assets, int level) {
    return assets / "Solutions" / ("Level" + std::to_string(level) + "-b.json");
}

std::filesystem::path naivePath(const std::filesystem::path& assets, int level) {
    return assets / "Solutions" / "Naive" / ("Level" + std::to_string(level) + ".json");
}

engine::Result<std::vector<NamedDesign>> loadCatalogue(const std::filesystem::path& file) {
    const std::string label = file.string();
    auto text = engine::readWholeFile(file, label);
    if (!text) {
        return text.error();
    }
    auto parsed = engine::parseJson(*text, label);
    if (!parsed) {
        return parsed.error();
    }
    const nlohmann::json& doc = *parsed;
    const auto designs = doc.is_object() ? doc.find("designs") : doc.end();
    // "designs" must be there and be an array; "drawnBack" may be left out, which the loop below
    // allows for.
    if (!doc.is_object() || designs == doc.end() || !designs->is_array()) {
        return engine::dataError(label, "", "expected an object with \"designs\", an array");
    }
    std::vector<NamedDesign> out;
    for (const char* list : {"designs", "drawnBack"}) {
        const auto found = doc.find(list);
        if (found == doc.end()) {
            continue;
        }
        if (!found->is_array()) {
            return engine::dataError(label, std::string("/") + list, "expected an array");
        }
        for (size_t i = 0; i < found->size(); ++i) {
            const nlohmann::json& d = (*found)[i];
            // A JSON pointer to the design, such as /designs/2, used in the messages of this check
            // and of parseSolution.
            const std::string at = std::string("/") + list + "/" + std::to_string(i);
            if (!d.is_object() || !d.contains("name") || !d["name"].is_string() ||
                !d.contains("strokes")) {
                return engine::dataError(label, at, "expected {\"name\": …, \"strokes\": [...]}");
            }
            // The strokes are wrapped in a document of their own so that parseSolution applies the
            // same rules as to a solution file. Nothing else in the entry is passed on, so a
            // vehicle named there has no effect.
            auto solution =
                parseSolution(nlohmann::json{{"strokes", d["strokes"]}}.dump(), label + " " + at);
            if (!solution) {
                return solution.error();
            }
            out.push_back({d["name"].get<std::string>(), std::move(*solution),
                           std::string(list) == "drawnBack"});
        }
    }
    return out;
}

int vehicleCount(const std::filesystem::path& assets) {
    int n = 0;
    std::error_code ec;
    // Counts upward from Vehicle1.json and stops at the first number without a file: templates 1,
    // 2 and 4 give 2.
    while (std::filesystem::is_regular_file(
        assets / "Prefabs" / "Vehicles" / ("Vehicle" + std::to_string(n + 1) + ".json"), ec)) {
        ++n;
    }
    return n;
}

// Puts strokes into an order a player could draw, staying close to the given one: each turn takes
// the first undrawn stroke that touches an existing point. Unlike drawable it may turn a stroke
// around, and it returns nothing when some stroke can never be reached. No strokes at all give an
// empty list, which counts as drawable.
std::optional<std::vector<Stroke>> playerOrder(const std::vector<Stroke>& strokes,
                                               const std::vector<engine::Vec2>& pivots) {
    std::vector<engine::Vec2> points = pivots;
    std::vector<Stroke> out;
    std::vector<bool> drawn(strokes.size(), false);
    while (out.size() < strokes.size()) {
        bool found = false;
        for (size_t i = 0; i < strokes.size() && !found; ++i) {
            if (drawn[i]) {
                continue;
            }
            Stroke s = strokes[i];
            // With only (2, 0) reached, a stroke from (0, 0) to (2, 0) is drawn from (2, 0) to (0,
            // 0). A stroke whose start already exists keeps its direction.
            if (!among(points, s.from) && among(points, s.to)) {
                std::swap(s.from, s.to);
            }
            if (among(points, s.from)) {
                drawn[i] = found = true;
                out.push_back(s);
                // The start is among the points already, so only the far end is new.
                points.push_back(s.to);
            }
        }
        if (!found) {
            return std::nullopt;
        }
    }
    return out;
}

std::vector<int> shippedLevels(const std::filesystem::path& assets) {
    std::vector<int> out;
    std::error_code ec;
    // A level is a description (Levels/) or, as before, a scene file (Scenes/).
    std::vector<std::filesystem::directory_entry> files;
    for (const char* folder : {"Levels", "Scenes"}) {
        // With an error_code a folder that does not exist adds no entries, so a game with only one
        // of the two folders works.
        for (const auto& entry : std::filesystem::directory_iterator(assets / folder, ec)) {
            files.push_back(entry);
        }
    }
    for (const auto& entry : files) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("Level") || !name.ends_with(".json")) {
            continue;
        }
        // "Level" and ".json" take five characters each, so "Level12.json" leaves "12".
        const std::string_view digits(name.data() + 5, name.size() - 5 - 5);
        int n = 0;
        const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // The number must fill the whole text, which keeps out second solutions such as
        // "Level3-b.json". Empty text already fails in from_chars, so front() is not reached for
        // it.
        if (err == std::errc{} && end == digits.data() + digits.size() && n > 0 &&
            digits.front() != '0') {
            out.push_back(n);
        }
    }
    std::sort(out.begin(), out.end());
    // A level with both a description and a scene is listed once. unique removes only neighbours,
    // so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

namespace {

bool contains(const std::vector<int>& list, int v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// A solution's run holds when it completed with every stroke placed, never called failed.
bool runHeld(const PlayOutcome& o, int strokes) {
    // The count of elements matters because a stroke that was not placed would mean a different
    // bridge was tested. A verdict fails the run even when a completion followed it.
    return o.completed && o.elements == strokes && o.verdictSeen.empty();
}

}  // namespace

int elementCount(const Solution& s) {
    // Removals and other gestures are left out, so the number can be compared with the elements a
    // run reports.
    return int(std::count_if(s.strokes.begin(), s.strokes.end(), isElement));
}

LevelReport checkLevel(const std::filesystem::path& assets, int level, const RunLevel& run) {
    LevelReport r;
    r.level = level;
    const std::string name = "Level" + std::to_string(level);
    const engine::Result<nlohmann::json> scene = levelScene(assets, level);
    if (!scene) {
        r.error = scene.error().message;
        // A level whose scene cannot be had is bad input; a solution that cannot be loaded, below,
        // sets only the error.
        r.badInput = true;
        return r;
    }
    auto solution = loadSolution(assets / "Solutions" / (name + ".json"));
    if (!solution) {
        r.error = solution.error().message;
        return r;
    }
    const LevelLayout layout = readLayout(scene.value());
    std::error_code ec;
    r.vehicle = solution->vehicle.value_or(1);
    r.strokes = elementCount(*solution);
    r.tooHeavy = solution->tooHeavy;
    // Plays options; on a broken run records the error and says so.
    auto played = [&](const PlayOptions& options) -> std::optional<PlayOutcome> {
        auto o = run(options);
        if (!o) {
            if (r.error.empty()) {
                r.error = o.error().message;
            }
            r.badInput = r.badInput || unplayable(o.error());
            return std::nullopt;
        }
        return *o;
    };

    // These options are shared by the checks below, which change the solution in them or work on a
    // copy. The vehicle set here stays, and it wins over the one a solution names.
    PlayOptions options;
    options.level = std::to_string(level);
    options.vehicle = r.vehicle;
    options.solution = *solution;
    const std::optional<PlayOutcome> first = played(options);
    if (!first) {
        return r;
    }
    r.ran = true;
    r.solution = checked(*first);
    r.vehicle = first->vehicle;
    // A solution the game calls failed before it finishes (stuck on the way) would show the
    // player "Try again" on the winning bridge.
    r.solutionHeld = runHeld(*first, r.strokes) && first->jointsBroken == 0;

    // The same strokes in another order must make the same bridge and the same run.
    if (std::all_of(solution->strokes.begin(), solution->strokes.end(), isElement)) {
        // Only for solutions made purely of elements: a removal depends on what was drawn before
        // it, so its place in the order is part of the solution.
        r.ordersChecked = true;
        for (const DrawingOrder& order : drawingOrders(solution->strokes, layout.pivots)) {
            options.solution.strokes = order.strokes;
            const std::optional<PlayOutcome> other = played(options);
            if (!other) {
                return r;
            }
            // The hash must match exactly, so a small difference in where a body ended is enough
            // to fail an order. An order that could not draw every stroke shows up as a different
            // count of elements.
            if (other->elements != first->elements || other->completed != first->completed ||
                other->hash != first->hash) {
                r.ordersFailed.push_back(order.name);
            }
        }
    }
    // Undoes the reordering, so that the checks below start from the strokes as the file has them.
    options.solution = *solution;

    // The second answer.
    const std::filesystem::path secondFile = secondSolutionPath(assets, level);
    std::optional<Solution> second;
    if (std::filesystem::is_regular_file(secondFile, ec)) {
        auto loaded = loadSolution(secondFile);
        if (!loaded) {
            r.error = loaded.error().message;
            return r;
        }
        second = *loaded;
        r.secondChecked = true;
        r.secondStrokes = elementCount(*second);
        // A second solution that names no vehicle is played with the first one's.
        r.secondVehicle = second->vehicle.value_or(r.vehicle);
        PlayOptions o = options;
        o.vehicle = r.secondVehicle;
        o.solution = *second;
        const std::optional<PlayOutcome> out = played(o);
        if (!out) {
            return r;
        }
        r.second = checked(*out);
        // Besides holding without broken joints, the second solution must use at least as many
        // elements as the first; with fewer, the first would not be the level's smallest bridge.
        r.secondHeld = runHeld(*out, r.secondStrokes) && out->jointsBroken == 0 &&
                       r.secondStrokes >= r.strokes;
    } else {
        // Below kEveryElementFrom a level may do without a second solution.
        r.secondMissing = level >= kEveryElementFrom;
    }

    r.allowance = layout.allowanceTotal();
    if (level >= kEveryElementFrom) {
        r.roomChecked = true;
        // The player needs at least one element to spare: a solution of 7 strokes asks for an
        // allowance of 8.
        r.roomHeld = r.allowance >= r.strokes + 1;
    }

    // From here on options holds no strokes; each later check sets its own before playing.
    options.solution.strokes.clear();
    const std::optional<PlayOutcome> empty = played(options);
    if (!empty) {
        return r;
    }
    // A level that completes with nothing drawn needs no bridge, so completion is the failure
    // here.
    r.emptyHeld = !empty->completed;
    r.emptyFailure = empty->failure;

    if (level >= kEveryElementFrom) {
        r.eachChecked = true;
        const bool elementsOnly =
            std::all_of(solution->strokes.begin(), solution->strokes.end(), isElement);
        for (size_t i = 0; i < solution->strokes.size(); ++i) {
            if (!isElement(solution->strokes[i])) {
                continue;
            }
            std::vector<Stroke> rest = solution->strokes;
            rest.erase(rest.begin() + long(i));
            // Taking out a stroke can remove the point a later one started from, so the rest is
            // put into an order that can still be drawn. With removals in the list the order has
            // to stay as it is.
            if (elementsOnly) {
                std::optional<std::vector<Stroke>> order = playerOrder(rest, layout.pivots);
                if (!order) {
                    // Such a stroke is needed just to draw the others, so it is noted without a
                    // run and not counted as a failure. Indices start at 0 here; tableRow adds 1.
                    r.notDrawable.push_back(int(i));
                    continue;
                }
                rest = *order;
            }
            options.solution.strokes = rest;
            const std::optional<PlayOutcome> without = played(options);
            if (!without) {
                return r;
            }
            // A 6-stroke solution must place 5 elements here. With fewer, a different bridge was
            // tested, and whether it completed says nothing about the stroke left out.
            if (without->elements < r.strokes - 1) {
                r.leftShort.push_back(int(i));
            } else if (without->completed) {
                r.notNeeded.push_back(int(i));
            }
        }
    }

    // The naive catalogue must fail from kEveryElementFrom on; on a level for a heavy vehicle
    // the car must cross one of its designs.
    if (const std::filesystem::path file = naivePath(assets, level);
        level >= kEveryElementFrom && std::filesystem::is_regular_file(file, ec)) {
        auto catalogue = loadCatalogue(file);
        if (!catalogue) {
            r.error = catalogue.error().message;
            return r;
        }
        r.naiveChecked = true;
        // Designs marked drawnBack are left out of the count: they are played, but a crossing of
        // one is only noted.
        r.naiveDesigns = int(std::count_if(catalogue->begin(), catalogue->end(),
                                           [](const NamedDesign& d) { return !d.drawnBack; }));
        r.carChecked = r.vehicle >= kHeavyFrom;
        for (const NamedDesign& d : *catalogue) {
            PlayOptions o = options;
            // A catalogue design carries no vehicle of its own, so it is played with the level's.
            o.solution = d.solution;
            const std::optional<PlayOutcome> out = played(o);
            if (!out) {
                return r;
            }
            if (d.drawnBack) {
                // Only a crossing with every element placed is noted, and the car is not tried on
                // these designs.
                if (out->completed && out->elements == elementCount(d.solution)) {
                    r.naiveBackCrossed.push_back(d.name);
                }
                continue;
            }
            // A design that was not fully placed is listed apart from one that crossed, since its
            // failing would prove nothing about the design.
            if (out->elements < elementCount(d.solution)) {
                r.naiveShort.push_back(d.name);
            } else if (out->completed) {
                r.naiveCrossed.push_back(d.name);
            }
            if (r.carChecked) {
                // Vehicle 1 is the car. It does not have to cross each design: crossings are
                // counted, and tableRow asks for at least one.
                o.vehicle = 1;
                const std::optional<PlayOutcome> car = played(o);
                if (!car) {
                    return r;
                }
                r.carCrossed += car->completed ? 1 : 0;
            }
        }
    }

    // Every vehicle but the too heavy completes the level with one of its solutions.
    for (int v = 1; v <= vehicleCount(assets); ++v) {
        // A vehicle listed as too heavy is simply not played; nothing here checks that it fails.
        if (contains(r.tooHeavy, v)) {
            continue;
        }
        // The main run already answers for the solution's own vehicle when it held, which saves
        // playing it again.
        bool done = v == r.vehicle && r.solutionHeld;
        if (!done) {
            PlayOptions o = options;
            o.vehicle = v;
            // The whole solution is put back, because the checks above left other strokes in
            // options.
            o.solution = *solution;
            const std::optional<PlayOutcome> out = played(o);
            if (!out) {
                return r;
            }
            // runHeld does not look at broken joints, so another vehicle may break some as long as
            // it completes without a verdict. A main vehicle that failed only on a broken joint
            // can therefore pass here.
            done = runHeld(*out, r.strokes);
        }
        if (!done && second) {
            // The second solution is tried only after the first did not do, and its earlier result
            // is reused for its own vehicle.
            done = v == r.secondVehicle && r.secondHeld;
            if (!done) {
                PlayOptions o = options;
                o.vehicle = v;
                o.solution = *second;
                const std::optional<PlayOutcome> out = played(o);
                if (!out) {
                    return r;
                }
                done = runHeld(*out, r.secondStrokes);
            }
        }
        if (!done) {
            r.vehiclesFailed.push_back(v);
        }
    }
    return r;
}

std::string tableHeading() {
    // The widths must stay equal to those in tableRow, column by column. The last column has none,
    // so its list can run on freely.
    return pad("level", 8) + pad("vehicle", 9) + pad("completed", 11) + pad("seconds", 9) +
           pad("placed", 8) + pad("broken", 8) + pad("load", 7) + pad("solution", 10) +
           pad("second", 16) + pad("room", 10) + pad("empty", 15) + pad("each needed", 13) +
           pad("orders held", 13) + pad("naive fail", 12) + "vehicles";
}

namespace {

std::string listed(const std::vector<int>& items, int offset = 0) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        // Every list starts with a space, ready to follow a word: the indices 0 and 2 with an
        // offset of 1 give " 1, 3".
        out += (i ? ", " : " ") + std::to_string(items[i] + offset);
    }
    return out;
}

std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i ? ", " : " ") + items[i];
    }
    return out;
}

// A cell that may run past its column: the next starts two spaces after it.
std::string cell(const std::string& text, size_t width) {
    return text.size() < width ? pad(text, width) : text + "  ";
}

}  // namespace

std::string tableRow(const LevelReport& r) {
    const std::string name = "Level" + std::to_string(r.level);
    // Without a first run there are no figures to show, so the row is only the error. An error
    // from a later run is added at the end of a full row instead.
    if (!r.ran) {
        return pad(name, 8) + "error: " + r.error;
    }
    auto word = [](bool held) { return std::string(held ? "held" : "FAILED"); };
    std::string second = "-";
    if (r.secondMissing) {
        second = "FAILED: none";
    } else if (r.secondChecked) {
        second = word(r.secondHeld) + " " + std::to_string(r.second.elements) + "/" +
                 std::to_string(r.secondStrokes);
        // Too few strokes is reason enough for the failure, so it is shown in place of the
        // verdict.
        if (r.secondStrokes < r.strokes) {
            second += " below par";
        } else {
            second += inParens(r.second.verdictSeen);
        }
    }
    std::string room = "-";
    if (r.roomChecked) {
        room = word(r.roomHeld) + " " + std::to_string(r.allowance);
    }
    std::string each = "-";
    if (r.eachChecked) {
        // Strokes that are not drawable without are listed but leave the word at "held". Indices 1
        // and 4 in notNeeded read "FAILED: completes without strokes 2, 5".
        each = r.notNeeded.empty() && r.leftShort.empty() ? "held" : "FAILED:";
        if (!r.notNeeded.empty()) {
            each += " completes without stroke";
            each += r.notNeeded.size() > 1 ? "s" : "";
            each += listed(r.notNeeded, 1);
        }
        if (!r.leftShort.empty()) {
            each += " short without" + listed(r.leftShort, 1);
        }
        if (!r.notDrawable.empty()) {
            each += " (not drawable without" + listed(r.notDrawable, 1) + ")";
        }
    }
    std::string orders = "-";
    if (r.ordersChecked) {
        orders = r.ordersFailed.empty() ? "held" : "FAILED:" + listed(r.ordersFailed);
    }
    std::string naive = "-";
    if (r.naiveChecked) {
        // Crossed and short designs decide the word. Crossings of drawnBack designs are added in
        // parentheses and leave it alone.
        naive = r.naiveCrossed.empty() && r.naiveShort.empty()
                    ? "held " + std::to_string(r.naiveDesigns)
                    : "FAILED:";
        if (!r.naiveCrossed.empty()) {
            naive += " crossed by" + listed(r.naiveCrossed);
        }
        if (!r.naiveShort.empty()) {
            naive += " not drawn:" + listed(r.naiveShort);
        }
        if (!r.naiveBackCrossed.empty()) {
            naive += " (drawn back, not yet failing: crossed by" + listed(r.naiveBackCrossed) + ")";
        }
        if (r.carChecked) {
            // This has its own verdict: designs that all failed with the level's vehicle can read
            // "held" while no crossing by the car reads FAILED in the same cell.
            naive += (r.carCrossed > 0 ? " (car crosses " : " (FAILED: car crosses ") +
                     std::to_string(r.carCrossed) + ")";
        }
    }
    std::string vehicles = r.vehiclesFailed.empty() ? "held" : "FAILED:" + listed(r.vehiclesFailed);
    if (!r.tooHeavy.empty()) {
        vehicles += " (too heavy:" + listed(r.tooHeavy) + ")";
    }
    std::string row =
        pad(name, 8) + pad(std::to_string(r.vehicle), 9) +
        pad(r.solution.completed ? "yes" : "no", 11) + pad(fixed(r.solution.seconds, 2), 9) +
        pad(std::to_string(r.solution.elements) + "/" + std::to_string(r.strokes), 8) +
        pad(std::to_string(r.solution.jointsBroken), 8) + pad(fixed(r.solution.peakLoad, 2), 7) +
        cell(word(r.solutionHeld) + inParens(r.solution.verdictSeen), 10) + cell(second, 16) +
        cell(room, 10) + cell(word(r.emptyHeld) + inParens(r.emptyFailure), 15) + cell(each, 13) +
        cell(orders, 13) + cell(naive, 12) + vehicles;
    if (!r.error.empty()) {
        row += "  error: " + r.error;
    }
    return row;
}

std::string summaryLine(const std::vector<std::pair<int, bool>>& reports) {
    std::string failed;
    int bad = 0;
    for (const auto& [level, held] : reports) {
        if (!held) {
            // The old value of bad picks the separator, so the first name gets none: levels 2 and
            // 5 give "Level2, Level5" and a count of 2.
            failed += (bad++ ? ", " : "") + ("Level" + std::to_string(level));
        }
    }
    const std::string levels =
        std::to_string(reports.size()) + " level" + (reports.size() == 1 ? "" : "s");
    if (reports.empty()) {
        return "validate: no levels found";
    }
    if (bad == 0) {
        return "validate: " + levels + ", every check held";
    }
    return "validate: " + levels + ", " + std::to_string(bad) + " failed a check: " + failed;
}

}  // namespace play

namespace play {

namespace {

// The host of an http(s) address; empty when there is none.
std::string_view hostOf(std::string_view address) {
    // Without a scheme there is no host, so a policy that is a page of the game gives an empty
    // name and no warning.
    const size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    std::string_view rest = address.substr(scheme + 3);
    // The path goes first, so that an @ or a colon in it is not mistaken for user information or a
    // port. The user part goes before the port because it may hold a colon too.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    rest = rest.substr(rest.find('@') == std::string_view::npos ? 0 : rest.find('@') + 1);
    return rest.substr(0, rest.find(':'));
}

// A name reserved for examples and tests (RFC 2606 and 6761), in any letter case.
bool reservedHost(std::string_view name) {
    std::string host(name);
    for (char& c : host) {
        // The cast matters: tolower is undefined for negative values, which a plain char can hold
        // for bytes outside ASCII.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* example : {"example.com", "example.net", "example.org", "example"}) {
        // The dot is added so that only the name itself or a subdomain matches; a longer name that
        // merely ends in the same letters does not.
        if (host == example || host.ends_with(std::string(".") + example)) {
            return true;
        }
    }
    for (const char* tld : {".test", ".invalid", ".localhost"}) {
        // tld + 1 steps over the leading dot, so the bare name "test" counts as well as anything
        // ending in ".test".
        if (host.ends_with(tld) || host == tld + 1) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> placeholderWarnings(const engine::ServiceSettings& settings) {
    // These hold full addresses, from which hostOf takes the host; the second table holds bare
    // host names, which are checked as they are.
    const std::pair<const char*, const std::string*> addresses[] = {
        {"storeWebPage", &settings.storeWebPage},
        {"storeDeveloperPage", &settings.storeDeveloperPage},
        {"privacyPolicyUrl", &settings.privacyPolicyUrl},
        {"partnersPolicyUrl", &settings.partnersPolicyUrl}};
    const std::pair<const char*, const std::string*> hosts[] = {
        {"storeHost", &settings.storeHost},
        {"facebookShareHost", &settings.facebookShareHost},
        {"twitterShareHost", &settings.twitterShareHost},
        {"vkontakteShareHost", &settings.vkontakteShareHost},
        {"odnoklassnikiShareHost", &settings.odnoklassnikiShareHost},
        {"mailShareHost", &settings.mailShareHost}};
    std::vector<std::string> out;
    auto warn = [&](const char* key, const std::string& value, std::string_view host) {
        if (reservedHost(host)) {
            // checkServices cuts this same prefix off to make a release problem of the line, so
            // the two texts must stay alike.
            out.push_back("validate: warning: " + std::string(engine::kServiceSettingsPath) + ": " +
                          key + " is " + engine::quoted(value) +
                          ", on a reserved placeholder domain no player can reach; set the real "
                          "address before a release");
        }
    };
    for (const auto& [key, value] : addresses) {
        warn(key, *value, hostOf(*value));
    }
    for (const auto& [key, value] : hosts) {
        warn(key, *value, *value);
    }
    return out;
}

}  // namespace play
