/*
 * Gathers everything that should hold back a release into one list of printable lines, reading
 * only the resource root and the version it is given. releaseProblems runs the checks in a fixed
 * order and each appends to the same vector, so a failure in one does not hide the next. Two
 * results pass between checks: the number of levels found limits what a vehicle button may ask
 * for, and the menu scene is parsed once for both the vehicle and the version check. If the menu
 * cannot be read, the vehicle check is skipped while the changelog is still compared.
 */
#include "app/release_check.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/validate.h"
#include "menus/localizator.h"
#include "platform/app/service_settings.h"
#include "platform/app/services.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"

#ifndef QM_VERSION
#error "QM_VERSION comes from CMakeLists.txt's project()"
#endif

namespace play {

namespace fs = std::filesystem;

namespace {

// Both paths are relative to the resource root and also serve as the file name in the messages.
constexpr const char* kChangelog = "CHANGELOG.md";
constexpr const char* kMenuScene = "Scenes/Main menu.json";
// The credits panel's line with the version (tools/make_menu.py).
constexpr const char* kVersionLine = "credits_version";

std::string problem(std::string_view file, std::string_view what) {
    return std::string("validate: release: ").append(file).append(": ").append(what);
}

// Nothing when the file cannot be opened; an empty file gives an empty string, so callers can tell
// the two apart. Binary mode keeps the line endings as they are in the file.
std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The n of "<prefix><n><suffix>" with n in decimal without a leading zero; 0 when it is not.
int numbered(std::string_view name, std::string_view prefix, std::string_view suffix) {
    // The length test asks for at least one character between prefix and suffix. It also keeps the
    // two from overlapping and makes digits[0] below valid.
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() <= prefix.size() + suffix.size()) {
        return 0;
    }
    const std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The number must use up all the text between prefix and suffix: "Vehicle12.json" gives 12,
    // while "Vehicle2b.json", "Vehicle02.json" and a number too large for int give 0.
    return ec == std::errc{} && end == digits.data() + digits.size() && digits[0] != '0' ? n : 0;
}

// The settings are loaded through a log that records, so that whatever the loader reports as an
// error becomes a problem line here.
void checkServices(const fs::path& assets, std::vector<std::string>& out) {
    engine::RecordingLog log;
    const engine::Resources resources(assets);
    const engine::ServiceSettings settings = engine::loadServiceSettings(resources, log);
    for (const std::string& line : log.texts(engine::LogLevel::Error)) {
        out.push_back(problem(engine::kServiceSettingsPath, line));
    }
    for (const std::string& line : placeholderWarnings(settings)) {
        // The warning's own words, which name the key and the address.
        const std::string_view head = "validate: warning: ";
        // placeholderWarnings starts its lines with the warning prefix; it is swapped for the
        // release prefix, since what is only a warning elsewhere stops a release. A line without
        // that prefix is kept whole.
        out.push_back(std::string("validate: release: ")
                          .append(line.starts_with(head) ? line.substr(head.size()) : line));
    }
    const std::pair<const char*, const std::string*> pages[] = {
        {"privacyPolicyUrl", &settings.privacyPolicyUrl},
        {"partnersPolicyUrl", &settings.partnersPolicyUrl}};
    for (const auto& [key, page] : pages) {
        std::error_code ec;
        // Only a policy that shippedPage takes for a page of the game is looked up on disk. The
        // error_code overload makes a failed lookup count as an absent page instead of throwing.
        if (engine::shippedPage(*page) && !fs::is_regular_file(assets / *page, ec)) {
            out.push_back(problem(engine::kServiceSettingsPath,
                                  std::string(key) + " is the page " + engine::quoted(*page) +
                                      ", which the resources do not hold"));
        }
    }
}

// The grid is indexed column first: grid[0] holds the keys, grid[c][0] the name of language c, and
// row 0 is the header.
void checkLanguages(const fs::path& assets, std::vector<std::string>& out) {
    const char* file = "Languages.csv";
    const std::optional<std::string> text = readText(assets / file);
    if (!text) {
        out.push_back(problem(file, "cannot be read"));
        return;
    }
    const CsvGrid grid = Localizator::SplitCsvGrid(*text);
    if (grid.empty() || grid[0].empty()) {
        out.push_back(problem(file, "has no rows"));
        return;
    }
    const size_t rows = grid[0].size();
    // The languages are the header's columns; a cell beyond them the loader reports itself.
    size_t columns = 0;
    // Counting stops at the first header cell that is absent or empty, so a header of "key",
    // "English", "", "French" gives 2 columns. The loop also guarantees that grid[column][0] holds
    // a value where it is dereferenced below.
    while (columns < grid.size() && !grid[columns].empty() && grid[columns][0] &&
           !grid[columns][0]->empty()) {
        ++columns;
    }
    for (size_t row = 1; row < rows; ++row) {
        const std::optional<std::string>& key = grid[0][row];
        // A cell past the end of its column, an absent one and an empty one all count as blank,
        // because columns may differ in length.
        const bool blank = std::all_of(grid.begin(), grid.end(), [&](const auto& column) {
            return row >= column.size() || !column[row] || column[row]->empty();
        });
        if (blank) {
            continue;  // the line after the last line break, or a blank line the loader reports
        }
        const std::string name = key ? *key : std::string();
        for (size_t column = 1; column < columns; ++column) {
            const std::string& language = *grid[column][0];
            if (row >= grid[column].size() || !grid[column][row] || grid[column][row]->empty()) {
                out.push_back(problem(file, "line " + std::to_string(row + 1) + ": " +
                                                engine::quoted(name) + " has no " + language +
                                                " text"));
            }
        }
    }
}

void checkLevels(const fs::path& assets, std::vector<int>& levels, std::vector<std::string>& out) {
    // shippedLevels returns the numbers sorted and without duplicates, which the gap test below
    // relies on. The caller later uses how many there are as the most levels a player can
    // complete.
    levels = shippedLevels(assets);
    if (levels.empty()) {
        out.push_back(problem("Scenes", "no level scenes (Scenes/LevelN.json)"));
        return;
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string name = "Level" + std::to_string(levels[i]);
        std::error_code ec;
        if (!fs::is_regular_file(assets / "Solutions" / (name + ".json"), ec)) {
            out.push_back(problem("Scenes/" + name + ".json",
                                  "has no solution (Solutions/" + name + ".json)"));
        }
        // The next level is the one after: a gap ends the campaign there.
        if (levels[i] != int(i) + 1) {
            out.push_back(
                problem("Scenes/" + name + ".json",
                        "comes after a gap: there is no Level" + std::to_string(i + 1) + ".json"));
            break;
        }
    }
}

// Every VehicleButton of the scene's objects: vehicle number → its levelsPass.
void vehicleButtons(const nlohmann::json& node, std::map<int, int>& out) {
    if (node.is_object()) {
        // The whole tree is searched, so a button is found at any depth. If two buttons name the
        // same vehicle, the one visited last decides its levelsPass.
        if (node.value("type", std::string()) == "VehicleButton") {
            const auto vehicle = node.find("vehicle");
            const auto pass = node.find("levelsPass");
            if (vehicle != node.end() && vehicle->is_number_integer()) {
                // A levelsPass that is absent or not an integer becomes 0, which no level count
                // can fall short of.
                out[vehicle->get<int>()] =
                    pass != node.end() && pass->is_number_integer() ? pass->get<int>() : 0;
            }
        }
        for (const auto& [name, child] : node.items()) {
            vehicleButtons(child, out);
        }
    } else if (node.is_array()) {
        for (const auto& child : node) {
            vehicleButtons(child, out);
        }
    }
}

// The text of the first object named name under node, if any.
std::optional<std::string> objectText(const nlohmann::json& node, std::string_view name) {
    if (node.is_object()) {
        // A depth-first search. An object with the right name but no text component does not end
        // it: its children and then its siblings are still tried.
        if (node.value("name", std::string()) == name) {
            for (const auto& component : node.value("components", nlohmann::json::array())) {
                if (component.is_object() && component.contains("text") &&
                    component["text"].is_string()) {
                    return component["text"].get<std::string>();
                }
            }
        }
        for (const auto& [key, child] : node.items()) {
            if (auto found = objectText(child, name)) {
                return found;
            }
        }
    } else if (node.is_array()) {
        for (const auto& child : node) {
            if (auto found = objectText(child, name)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::optional<nlohmann::json> menuScene(const fs::path& assets, std::vector<std::string>& out) {
    const std::optional<std::string> text = readText(assets / kMenuScene);
    if (!text) {
        out.push_back(problem(kMenuScene, "cannot be read"));
        return std::nullopt;
    }
    // With the last argument false a syntax error gives a discarded value instead of an exception,
    // so it can be reported as a problem.
    nlohmann::json scene = nlohmann::json::parse(*text, nullptr, false);
    if (scene.is_discarded()) {
        out.push_back(problem(kMenuScene, "is not JSON"));
        return std::nullopt;
    }
    return scene;
}

// Compares templates and buttons in both directions: a template needs a reachable button, and a
// button needs a template.
void checkVehicles(const fs::path& assets, const nlohmann::json& menu, int levels,
                   std::vector<std::string>& out) {
    std::map<int, int> buttons;
    vehicleButtons(menu, buttons);
    std::set<int> templates;
    std::error_code ec;
    // With an error_code a folder that cannot be opened gives an empty range, and the test for no
    // templates below reports it. Files whose names do not fit are skipped because numbered
    // returns 0.
    for (const auto& entry : fs::directory_iterator(assets / "Prefabs" / "Vehicles", ec)) {
        if (const int n = numbered(entry.path().filename().string(), "Vehicle", ".json")) {
            templates.insert(n);
        }
    }
    if (templates.empty()) {
        out.push_back(problem("Prefabs/Vehicles", "no vehicle templates (VehicleN.json)"));
    }
    for (int n : templates) {
        const std::string file = "Prefabs/Vehicles/Vehicle" + std::to_string(n) + ".json";
        const auto button = buttons.find(n);
        if (button == buttons.end()) {
            out.push_back(
                problem(file, "has no button in the vehicle list of " + std::string(kMenuScene)));
        } else if (button->second > levels) {
            // With 10 levels, a button that asks for 10 completed levels can still be reached; one
            // that asks for 11 cannot.
            out.push_back(problem(file, "unlocks after " + std::to_string(button->second) +
                                            " completed levels, and there are " +
                                            std::to_string(levels)));
        }
    }
    for (const auto& [n, pass] : buttons) {
        if (!templates.contains(n)) {
            out.push_back(problem(kMenuScene, "the vehicle list has a button for vehicle " +
                                                  std::to_string(n) + ", which has no template"));
        }
    }
}

void checkVersion(const fs::path& assets, const nlohmann::json* menu, std::string_view version,
                  std::vector<std::string>& out) {
    // The text stays in scope in the else branch, which is reached only when it was read. An empty
    // newest version also differs from the wanted one and gets its own wording.
    if (const std::optional<std::string> text = readText(assets / kChangelog); !text) {
        out.push_back(problem(kChangelog, "cannot be read"));
    } else if (const std::string newest = changelogVersion(*text); newest != version) {
        out.push_back(problem(
            kChangelog, newest.empty() ? "has no entry for version " + std::string(version)
                                       : "its newest entry is " + newest + ", the game's version " +
                                             std::string(version)));
    }
    if (!menu) {
        return;
    }
    const std::string want = "Quillmarsh " + std::string(version);
    const std::optional<std::string> shown = objectText(*menu, kVersionLine);
    // An optional without a value is unequal to every string, so an absent version line and a
    // wrong one both end up here. The comparison is exact, spaces included.
    if (shown != want) {
        out.push_back(
            problem(kMenuScene, "the credits show " +
                                    (shown ? engine::quoted(*shown) : std::string("no version")) +
                                    " where the game's version reads " + engine::quoted(want) +
                                    " (python3 tools/make_menu.py)"));
    }
}

}  // namespace

std::string_view gameVersion() {
    return QM_VERSION;
}

std::string changelogVersion(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        // The last line may lack a line break: find then gives npos, min turns it into the text's
        // size, and at moves past the end to finish the loop.
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The space matters: a "### " subheading has a third # in that place and is passed over.
        if (!line.starts_with("## ")) {
            continue;
        }
        line.remove_prefix(3);
        if (line.starts_with("[")) {
            line.remove_prefix(1);
        }
        // The word ends at the closing bracket, a blank or the carriage return of a CRLF file, so
        // "[0.2.0] - date" gives 0.2.0. The first entry that qualifies is returned, which makes it
        // the newest only while new entries are put on top.
        const std::string_view word = line.substr(0, line.find_first_of("] \t\r"));
        if (word == "Unreleased" || word.empty()) {
            continue;
        }
        return std::string(word);
    }
    return {};
}

std::vector<std::string> releaseProblems(const fs::path& assets, std::string_view version) {
    std::vector<std::string> out;
    checkServices(assets, out);
    checkLanguages(assets, out);
    std::vector<int> levels;
    checkLevels(assets, levels, out);
    const std::optional<nlohmann::json> menu = menuScene(assets, out);
    if (menu) {
        // The count of levels is passed, not the highest number, since levelsPass is compared with
        // how many levels can be completed.
        checkVehicles(assets, *menu, int(levels.size()), out);
    }
    checkVersion(assets, menu ? &*menu : nullptr, version, out);
    return out;
}

}  // namespace play
