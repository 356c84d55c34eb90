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

namespace play {

namespace {

bool isElement(const Stroke& s) {
    const std::optional<ElementKind> k = parseElementKind(s.kind);
    return k && elementKindInfo(*k).placeable();
}

// A run that could not be played as asked is bad input, not a check that failed.
bool unplayable(const engine::Error& e) {
    return e.message.starts_with(kVehicleError);
}

CheckedRun checked(const PlayOutcome& o) {
    return {o.completed, o.seconds, o.elements,   o.jointsBroken,
            o.peakLoad,  o.failure, o.verdictSeen};
}

std::string fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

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

bool samePlace(engine::Vec2 a, engine::Vec2 b) {
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f;
}

bool among(const std::vector<engine::Vec2>& points, engine::Vec2 p) {
    return std::any_of(points.begin(), points.end(),
                       [&](engine::Vec2 q) { return samePlace(p, q); });
}

// The strokes in the drawable order nearest to want (lower first).
std::vector<Stroke> drawable(const std::vector<Stroke>& strokes, std::vector<engine::Vec2> points,
                             const std::vector<double>& want) {
    std::vector<Stroke> out;
    std::vector<bool> drawn(strokes.size(), false);
    while (out.size() < strokes.size()) {
        size_t best = strokes.size();
        for (size_t i = 0; i < strokes.size(); ++i) {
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
        want[i] = -double(i);
    }
    out.push_back({"reversed", drawable(strokes, points, want)});
    for (int k = 1; k <= kShuffledOrders; ++k) {
        engine::Random random{uint64_t(k)};
        for (double& w : want) {
            w = random.value();
        }
        out.push_back({"shuffle " + std::to_string(k), drawable(strokes, points, want)});
    }
    return out;
}

engine::Result<nlohmann::json> levelScene(const std::filesystem::path& assets, int level) {
    const std::string name = "Level" + std::to_string(level);
    const engine::Resources resources(assets);
    if (auto made = leveldata::makeLevelScene(name, resources)) {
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
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        return engine::Error{scene.string() + ": not JSON"};
    }
    return doc;
}

std::vector<engine::Vec2> bigPivots(const std::filesystem::path& scene) {
    std::ifstream in(scene);
    return bigPivots(nlohmann::json::parse(in, nullptr, false));
}

std::vector<engine::Vec2> bigPivots(const nlohmann::json& doc) {
    std::vector<engine::Vec2> out;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        return out;
    }
    for (const nlohmann::json& o : doc["objects"]) {
        if (!o.is_object() || o.value("template", "") != "Prefabs/BigPivot") {
            continue;
        }
        const auto p = o.find("position");
        if (p != o.end() && p->is_array() && p->size() >= 2 && (*p)[0].is_number() &&
            (*p)[1].is_number()) {
            out.push_back({(*p)[0].get<float>(), (*p)[1].get<float>()});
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
        for (const auto& entry : std::filesystem::directory_iterator(assets / folder, ec)) {
            files.push_back(entry);
        }
    }
    for (const auto& entry : files) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("Level") || !name.ends_with(".json")) {
            continue;
        }
        const std::string_view digits(name.data() + 5, name.size() - 5 - 5);
        int n = 0;
        const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (err == std::errc{} && end == digits.data() + digits.size() && n > 0 &&
            digits.front() != '0') {
            out.push_back(n);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

LevelReport checkLevel(const std::filesystem::path& assets, int level, const RunLevel& run) {
    LevelReport r;
    r.level = level;
    const std::string name = "Level" + std::to_string(level);
    const engine::Result<nlohmann::json> scene = levelScene(assets, level);
    if (!scene) {
        r.error = scene.error().message;
        r.badInput = true;
        return r;
    }
    auto solution = loadSolution(assets / "Solutions" / (name + ".json"));
    if (!solution) {
        r.error = solution.error().message;
        return r;
    }
    r.vehicle = solution->vehicle.value_or(1);
    for (const Stroke& s : solution->strokes) {
        r.strokes += isElement(s) ? 1 : 0;
    }

    PlayOptions options;
    options.level = std::to_string(level);
    options.vehicle = r.vehicle;
    options.solution = *solution;
    auto played = run(options);
    if (!played) {
        r.error = played.error().message;
        r.badInput = unplayable(played.error());
        return r;
    }
    r.ran = true;
    r.solution = checked(*played);
    r.vehicle = played->vehicle;
    // A solution the game calls failed before it finishes (stuck on the way) would show the
    // player "Try again" on the winning bridge.
    r.solutionHeld =
        played->completed && played->elements == r.strokes && played->verdictSeen.empty();

    // The same strokes in another order must make the same bridge and the same run.
    if (std::all_of(solution->strokes.begin(), solution->strokes.end(), isElement)) {
        r.ordersChecked = true;
        for (const DrawingOrder& order :
             drawingOrders(solution->strokes, bigPivots(scene.value()))) {
            options.solution.strokes = order.strokes;
            auto other = run(options);
            if (!other) {
                r.error = other.error().message;
                return r;
            }
            if (other->elements != played->elements || other->completed != played->completed ||
                other->hash != played->hash) {
                r.ordersFailed.push_back(order.name);
            }
        }
    }

    options.solution.strokes.clear();
    auto empty = run(options);
    if (!empty) {
        r.error = empty.error().message;
        r.badInput = unplayable(empty.error());
        return r;
    }
    r.emptyHeld = !empty->completed;
    r.emptyFailure = empty->failure;

    if (level >= kEveryElementFrom) {
        r.eachChecked = true;
        for (size_t i = 0; i < solution->strokes.size(); ++i) {
            if (!isElement(solution->strokes[i])) {
                continue;
            }
            options.solution = *solution;
            options.solution.strokes.erase(options.solution.strokes.begin() + long(i));
            auto without = run(options);
            if (!without) {
                r.error = without.error().message;
                r.badInput = unplayable(without.error());
                return r;
            }
            if (without->completed) {
                r.notNeeded.push_back(int(i));
            }
        }
    }
    return r;
}

std::string tableHeading() {
    return pad("level", 8) + pad("vehicle", 9) + pad("completed", 11) + pad("seconds", 9) +
           pad("elements", 10) + pad("broken", 8) + pad("load", 7) + pad("solution", 10) +
           pad("empty", 15) + pad("each needed", 13) + "orders held";
}

std::string tableRow(const LevelReport& r) {
    const std::string name = "Level" + std::to_string(r.level);
    if (!r.ran) {
        return pad(name, 8) + "error: " + r.error;
    }
    auto word = [](bool held) { return std::string(held ? "held" : "FAILED"); };
    std::string each = "-";
    if (r.eachChecked) {
        if (r.notNeeded.empty()) {
            each = "held";
        } else {
            each = "FAILED: completes without stroke";
            each += r.notNeeded.size() > 1 ? "s" : "";
            for (size_t i = 0; i < r.notNeeded.size(); ++i) {
                each += (i ? ", " : " ") + std::to_string(r.notNeeded[i] + 1);
            }
        }
    }
    std::string orders = "-";
    if (r.ordersChecked) {
        orders = r.ordersFailed.empty() ? "held" : "FAILED:";
        for (size_t i = 0; i < r.ordersFailed.size(); ++i) {
            orders += (i ? ", " : " ") + r.ordersFailed[i];
        }
    }
    std::string row =
        pad(name, 8) + pad(std::to_string(r.vehicle), 9) +
        pad(r.solution.completed ? "yes" : "no", 11) + pad(fixed(r.solution.seconds, 2), 9) +
        pad(std::to_string(r.solution.elements) + "/" + std::to_string(r.strokes), 10) +
        pad(std::to_string(r.solution.jointsBroken), 8) + pad(fixed(r.solution.peakLoad, 2), 7) +
        pad(word(r.solutionHeld) + inParens(r.solution.verdictSeen), 10) +
        pad(word(r.emptyHeld) + inParens(r.emptyFailure), 15) + pad(each, 13) +
        (each.size() < 13 ? "" : "  ") + orders;
    if (!r.error.empty()) {
        row += "  error: " + r.error;
    }
    return row;
}

std::string summaryLine(const std::vector<LevelReport>& reports) {
    std::string failed;
    int bad = 0;
    for (const LevelReport& r : reports) {
        if (!r.held()) {
            failed += (bad++ ? ", " : "") + ("Level" + std::to_string(r.level));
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
    const size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    std::string_view rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    rest = rest.substr(rest.find('@') == std::string_view::npos ? 0 : rest.find('@') + 1);
    return rest.substr(0, rest.find(':'));
}

// A name reserved for examples and tests (RFC 2606 and 6761), in any letter case.
bool reservedHost(std::string_view name) {
    std::string host(name);
    for (char& c : host) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* example : {"example.com", "example.net", "example.org", "example"}) {
        if (host == example || host.ends_with(std::string(".") + example)) {
            return true;
        }
    }
    for (const char* tld : {".test", ".invalid", ".localhost"}) {
        if (host.ends_with(tld) || host == tld + 1) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> placeholderWarnings(const engine::ServiceSettings& settings) {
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
