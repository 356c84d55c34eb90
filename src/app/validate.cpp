#include "app/validate.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "constructions/element_kind.h"

namespace play {

namespace {

bool isElement(const Stroke& s) {
    const std::optional<ElementKind> k = parseElementKind(s.kind);
    return k && *k != ElementKind::Remove;
}

// A run that could not be played as asked is bad input, not a check that failed.
bool unplayable(const engine::Error& e) {
    return e.message.starts_with(kVehicleError);
}

CheckedRun checked(const PlayOutcome& o) {
    return {o.completed, o.seconds, o.elements, o.jointsBroken, o.peakLoad};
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

}  // namespace

std::vector<int> shippedLevels(const std::filesystem::path& assets) {
    std::vector<int> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(assets / "Scenes", ec)) {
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
    return out;
}

LevelReport checkLevel(const std::filesystem::path& assets, int level, const RunLevel& run) {
    LevelReport r;
    r.level = level;
    const std::string name = "Level" + std::to_string(level);
    std::error_code ec;
    if (const std::filesystem::path scene = assets / "Scenes" / (name + ".json");
        !std::filesystem::is_regular_file(scene, ec)) {
        r.error =
            "there is no level " + std::to_string(level) + " (no scene " + scene.string() + ")";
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
    r.solutionHeld = played->completed && played->elements == r.strokes;

    options.solution.strokes.clear();
    auto empty = run(options);
    if (!empty) {
        r.error = empty.error().message;
        r.badInput = unplayable(empty.error());
        return r;
    }
    r.emptyHeld = !empty->completed;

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
           pad("empty", 8) + "each needed";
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
    std::string row =
        pad(name, 8) + pad(std::to_string(r.vehicle), 9) +
        pad(r.solution.completed ? "yes" : "no", 11) + pad(fixed(r.solution.seconds, 2), 9) +
        pad(std::to_string(r.solution.elements) + "/" + std::to_string(r.strokes), 10) +
        pad(std::to_string(r.solution.jointsBroken), 8) + pad(fixed(r.solution.peakLoad, 2), 7) +
        pad(word(r.solutionHeld), 10) + pad(word(r.emptyHeld), 8) + each;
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

// The host of an http(s) address, lower case; empty when there is none.
std::string hostOf(std::string_view address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    std::string_view rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    rest = rest.substr(rest.find('@') == std::string_view::npos ? 0 : rest.find('@') + 1);
    rest = rest.substr(0, rest.find(':'));
    std::string host(rest);
    for (char& c : host) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return host;
}

bool reservedHost(const std::string& host) {
    for (const char* name : {"example.com", "example.net", "example.org", "example"}) {
        if (host == name || host.ends_with(std::string(".") + name)) {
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
    auto warn = [&](const char* key, const std::string& value, const std::string& host) {
        if (reservedHost(host)) {
            out.push_back("validate: warning: " + std::string(engine::kServiceSettingsPath) + ": " +
                          key + " is \"" + value + "\", on a reserved placeholder domain no " +
                          "player can reach; set the real address before a release");
        }
    };
    for (const auto& [key, value] : addresses) {
        warn(key, *value, hostOf(*value));
    }
    for (const auto& [key, value] : hosts) {
        std::string host = *value;
        for (char& c : host) {
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        warn(key, *value, host);
    }
    return out;
}

}  // namespace play
