/*
 * Turns the game's command line into one run and an exit status. runCommandLine lets CLI11 write
 * the options into local argument structs, folds the shared ones into one GameOptions and hands
 * both to the function for the chosen command. That function reads its input files, creates a
 * GameApp if it needs the engine, and prints its result on stdout, while report sends errors to
 * stderr. Levels from description files and share codes go through leveldata::setSharedLevel
 * before kSharedScene is played. Status 0 means success, 2 chiefly bad input, and 1 a run that
 * could not start or fell short.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli_platform.h"
#include "app/design_sampler.h"
#include "app/game_app.h"
#include "app/parallel.h"
#include "app/play.h"
#include "app/release_check.h"
#include "app/screenshot.h"
#include "app/validate.h"
#include "level/level_builder.h"
#include "level/level_code.h"
#include "platform/core/format.h"

namespace {

// Largest width or height parseWindowSize accepts, inclusive: 16384 passes and 16385 does not. The
// --size error text spells the same figure out, so the two must change together.
constexpr int kMaxWindowSide = 16384;

// Filled by both `play` and `level play`. The latter registers just the solution, vehicle and
// seconds options, so the initial values here are what it runs with for the rest: no screenshot,
// no clicks, no repeated runs and fixed frame times.
struct PlayArgs {
    std::string level;
    std::optional<int> vehicle;
    std::string solution;
    double seconds = 30;
    bool headless = false;
    std::string screenshot;
    std::vector<std::string> clicks;
    // 0 means --runs was not given, since the option's range starts at 1. runPlay adds the "runs"
    // array to its line just for a count above 0.
    int runs = 0;
    uint64_t seed = 0;
    std::string frameTimes = "fixed";
    bool overlay = false;
    std::optional<play::Solution> bridge;  // a bridge from a share code, in place of solution
};

// One instance serves encode, decode and `level play`. Decode and play bind the same code and
// bridge fields, which works because `level` demands exactly one subcommand per command line.
struct LevelArgs {
    std::string file;      // encode: a description file
    std::string solution;  // encode: the author's bridge to put in the code
    std::string code;      // decode, play
    bool bridge = false;   // decode, play: the author's bridge too
    std::string out;       // decode: the file to write (default: stdout)
    bool scene = false;    // decode: the scene the level builds instead
    std::string assetDir;  // decode --scene: where the template is
};

// density picks the mode in runValidate: above 0 the random designs run, otherwise the checks.
// found matters just to the first mode and release just to the second.
struct ValidateArgs {
    std::vector<int> levels;
    double seconds = 30;
    int jobs = 0;     // 0: one per core
    int density = 0;  // random designs per level; 0: the checks instead
    uint64_t seed = 1;
    std::string found;  // where --density writes the designs that completed
    bool release = false;
};

// size stays text here. The option's validator and runScreenshot both put it through
// parseWindowSize, so what passes the command line also parses later.
struct ScreenshotArgs {
    std::string scene;
    std::string out;
    std::string solution;
    double seconds = 0.5;
    bool start = false;
    std::string size = "1280x720";
    std::vector<std::string> clicks;
    bool overlay = false;
};

// --overlay on every command that draws: the performance overlay from the first frame.
void addOverlayOption(CLI::App& cmd, bool& overlay) {
    // CLI11 keeps a reference to the bool and writes it during parsing, so the caller's variable
    // must still exist when cli.parse runs.
    cmd.add_flag("--overlay", overlay,
                 "Show the performance overlay (frame times, the shares of physics, updates and "
                 "drawing, draw calls, bodies, joints, elements) from the start; F3 in the window");
}

// Settings common to all commands. An empty dataDir means the option was not given and leaves
// options.dataDir unset; runValidate relies on that difference to decide whether it needs a
// scratch folder.
GameOptions baseOptions(const std::string& dataDir, const std::filesystem::path& assetDir,
                        engine::LogLevel logLevel) {
    GameOptions options;
    if (!dataDir.empty()) {
        options.dataDir = dataDir;
    }
    options.assetDir = assetDir;
    options.logLevel = logLevel;
    return options;
}

// The keys must cover the names addLogLevelOption accepts: runCommandLine looks the level up with
// at(), which throws on a name that is missing here.
const std::map<std::string, engine::LogLevel, std::less<>> kLogLevels = {
    {"debug", engine::LogLevel::Debug},
    {"info", engine::LogLevel::Info},
    {"warning", engine::LogLevel::Warning},
    {"error", engine::LogLevel::Error},
};

// --log-level and --verbose on the main command and on each subcommand.
void addLogLevelOption(CLI::App& app, std::string& level, bool& verbose) {
    // The main command and its subcommands bind the same variable, and an option that is not typed
    // leaves it alone. A level given ahead of a subcommand's name therefore still counts.
    app.add_option("--log-level", level, "Least severe log lines to show")
        ->capture_default_str()
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
    app.add_flag("--verbose", verbose,
                 "Show the debug log too (the same as --log-level debug), such as the editor's "
                 "press and release lines");
}

// --click NAME, repeatable: UI items pressed in order through the scripted input.
void addClickOption(CLI::App& cmd, std::vector<std::string>& clicks, const std::string& when) {
    // expected(1) gives each --click a single name, so in `play --click A --click B 5` the 5 is
    // left over for LEVEL. take_all keeps both names in the order typed instead of refusing the
    // repeat.
    cmd.add_option("--click", clicks,
                   "Click the UI item of this name once it is clickable (waits up to 30 s of game "
                   "time, then runs 1.5 s); repeatable, in order, " +
                       when)
        ->take_all()
        ->expected(1);
}

// Numbers as a person types them. CLI11 by itself reads "0x10" as 16 and lets "nan" through
// every range check (a NaN compares false with both ends).
bool decimalText(std::string_view text, bool fraction) {
    // One pass from left to right: an optional sign, digits with at most one point, then an
    // optional exponent. The sign, point and exponent are open to fractions only, so a whole
    // number is bare digits and "-5" or "+5" is refused.
    size_t i = 0;
    if (fraction && i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Counts digits on both sides of the point, so ".5" and "5." pass while "." and "-" end with 0
    // digits and fail. Words such as "nan" or "inf" stop at their first letter with no digits and
    // fail too.
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (fraction && c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    // The exponent is scanned with a second index, and i moves past it only if at least one digit
    // follows. "1e3" is consumed to its end; for "1e" or "1e+" i stays on the e and the final
    // comparison refuses the text.
    if (fraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        const size_t start = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
        }
        i = j > start ? j : i;
    }
    // Anything left over makes the text invalid: "0x10" stops at the x with i at 1 of 4
    // characters.
    return i == text.size();
}

// Builds the check for one kind of number. It looks at the typed text, not the converted value,
// and is chained ahead of CLI::Range so that a malformed number gets this message rather than one
// about the range. With fraction false, even "2.0" is refused.
CLI::Validator decimal(bool fraction) {
    return CLI::Validator(
        [fraction](std::string& text) -> std::string {
            // CLI11 takes an empty string from a validator as a pass and any other as the error
            // message; the validators below follow the same convention.
            if (decimalText(text, fraction)) {
                return {};
            }
            return fraction ? "expected a decimal number such as 2 or 0.5, not " + text
                            : "expected a whole number in decimal digits, not " + text;
        },
        fraction ? "NUMBER" : "INT");
}

// An empty folder name would quietly mean the default folder.
const CLI::Validator kFolderName(
    [](std::string& text) -> std::string {
        // Just emptiness is tested, so a folder that does not exist yet passes.
        return text.empty() ? "expected a folder, not an empty name" : std::string();
    },
    "DIR");

// An empty file name would quietly mean none (--solution: no bridge).
const CLI::Validator kFileName(
    [](std::string& text) -> std::string {
        // Whether the file exists and holds valid content comes out later, when the command reads
        // it and can report the reason.
        return text.empty() ? "expected a file, not an empty name" : std::string();
    },
    "FILE");

// A file to write: a pipe without a reader (or a socket) would hold the run forever, as
// reading one would (--solution refuses them too).
const CLI::Validator kOutputFile(
    [](std::string& text) -> std::string {
        if (text.empty()) {
            return "expected a file, not an empty name";
        }
        std::error_code ec;
        // The error_code overload keeps a path that cannot be examined from throwing. A file that
        // does not exist yet has the type not_found and passes, as a new output file must.
        const std::filesystem::file_type type = std::filesystem::status(text, ec).type();
        if (type == std::filesystem::file_type::fifo ||
            type == std::filesystem::file_type::socket) {
            return "a pipe or a socket, not a file; refused: " + engine::quoted(text);
        }
        return {};
    },
    "FILE");

// A seed as decimal digits that fit in 64 bits; CLI11 wraps a longer one without a word.
const CLI::Validator kSeed(
    [](std::string& text) -> std::string {
        uint64_t value = 0;
        // from_chars reports overflow instead of wrapping: 18446744073709551615 is read, and one
        // more gives result_out_of_range. The test below also wants plain digits and the whole
        // text consumed, so "12a" fails although 12 was read from it.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (!decimalText(text, false) || ec != std::errc{} || end != text.data() + text.size()) {
            return "expected a whole number from 0 to 18446744073709551615, not " + text;
        }
        return {};
    },
    "SEED");

// --ads, --edition and --offline, the same on every command: the player services' settings.
struct ServiceArgs {
    // Holds the words as typed; applyServiceArgs translates them once parsing is over. The
    // defaults must stay among the words addServiceOptions accepts.
    std::string ads = "fill";
    std::string edition = "free";
    bool offline = false;
};

// Added to the main command, play, screenshot and validate, all writing to one ServiceArgs. The
// level subcommands do not add these options, so for `level play` they go on the main command,
// ahead of `level`.
void addServiceOptions(CLI::App& app, ServiceArgs& args) {
    app.add_option("--ads", args.ads,
                   "How the house ads load: fill (a short wait), nofill (every load fails) or "
                   "slow (3 s a load)")
        ->capture_default_str()
        ->check(CLI::IsMember({"fill", "nofill", "slow"}));
    app.add_option("--edition", args.edition,
                   "free (with ads) or pro (the Pro edition: no ads, skipping needs no video)")
        ->capture_default_str()
        ->check(CLI::IsMember({"free", "pro"}));
    app.add_flag("--offline", args.offline,
                 "Treat the internet as unreachable (the skip button turns off)");
}

void applyServiceArgs(const ServiceArgs& args, GameOptions& options) {
    // The fallback is not reached from the command line, where IsMember has already limited the
    // word to the three names. A new ad mode needs its word in that list and in parseAdFill, or it
    // would be refused or quietly become Fill.
    options.ads = engine::parseAdFill(args.ads).value_or(engine::AdFill::Fill);
    options.proEdition = args.edition == "pro";
    options.offline = args.offline;
}

// Errors go to stderr so that stdout stays usable for a command's own result. The message is
// passed as an argument, not as the format, so a percent sign in a file name is printed as it
// stands.
void report(const std::string& message) {
    std::fprintf(stderr, "quillmarsh: %s\n", message.c_str());
}

// --language, the same on every command: it stands in for the device's language.
void addLanguageOption(CLI::App& app, std::string& language) {
    // No check is attached here, so a wrong name gets through parsing; runCommandLine calls
    // knownLanguage afterwards.
    app.add_option("--language", language,
                   "Show the game's texts in this language (English, German, Russian, …) instead "
                   "of the system's");
}

// Empty or a known language name; otherwise says which names there are.
bool knownLanguage(const std::string& language) {
    // Empty means --language was not given, which leaves the choice to the system's language.
    if (language.empty() || engine::isLanguageName(language)) {
        return true;
    }
    std::string names;
    for (const std::string& n : engine::languageNames()) {
        names += (names.empty() ? "" : ", ") + n;
    }
    report("--language: unknown language " + engine::quoted(language) + "; the names are " + names);
    return false;
}

// Reads the solution file at path into out (nothing to do for an empty path); false, with the
// message reported, when the file is bad. Out is a Solution or an optional one.
template <class Out>
bool readSolution(const std::string& path, Out& out) {
    // With an empty path out keeps what it had: an empty optional stays empty and a default
    // Solution stays without a file's strokes. A typed empty name does not get this far, since
    // kFileName refuses it.
    if (path.empty()) {
        return true;
    }
    auto solution = play::loadSolution(path);
    if (!solution) {
        report(solution.error().message);
        return false;
    }
    out = std::move(*solution);
    return true;
}

// `quillmarsh play`: one JSON line on stdout; 0 when the level was completed, 1 when not,
// 2 on bad input.
int runPlay(const PlayArgs& args, const GameOptions& base) {
    // Everything that can be wrong with the input files is found before GameApp::create, so a bad
    // description or solution costs no engine start. runLevelPlay comes through here too, with its
    // level and bridge already filled in.
    play::PlayOptions options;
    options.level = args.level;
    // A description file plays as the level it describes, built as the shipped ones are.
    if (args.level.ends_with(".json")) {
        auto text = engine::readWholeFile(args.level, args.level);
        if (!text) {
            report(text.error().message);
            return 2;
        }
        auto desc = leveldata::parseDescription(*text, args.level);
        if (!desc) {
            report(desc.error().message);
            return 2;
        }
        // The description has to be handed over before play::play opens kSharedScene, the name
        // under which a level that is not among the shipped ones is played.
        leveldata::setSharedLevel(std::move(*desc));
        options.level = leveldata::kSharedScene;
    }
    options.vehicle = args.vehicle;
    options.seconds = args.seconds;
    options.clicks = args.clicks;
    options.runs = args.runs;
    options.seed = args.seed;
    options.jitter = args.frameTimes == "jitter";
    if (!readSolution(args.solution, options.solution)) {
        return 2;
    }
    // A bridge from a share code replaces whatever the solution path gave. The command line
    // refuses the two together, so no file the player named is dropped here.
    if (args.bridge) {
        options.solution = *args.bridge;
    }

    GameOptions game = base;
    // stdout carries the outcome line only.
    game.logOnStderr = true;
    // The solution is the bridge; the player's kept one stays out of it and stays as it was.
    game.keepDesigns = false;
    // A renderer is asked for just when a picture is wanted; without --screenshot the overlay flag
    // has no effect.
    if (!args.screenshot.empty()) {
        game.display = GameOptions::Display::Headless;
        game.overlay = args.overlay;
    }
    // Both results are declared outside the block so that they outlive the app, which is destroyed
    // at the closing brace, before the outcome is printed. shot keeps its default value when no
    // picture is taken.
    engine::Result<play::PlayOutcome> outcome = engine::Error{};
    engine::Status shot;
    {
        auto app = GameApp::create(game);
        if (!app) {
            report("cannot render the screenshot: " + app.error().message);
            return 1;
        }
        outcome = play::play((*app)->engine(), options);
        // The last frame, whatever the outcome, as long as there is a level to show.
        if (!args.screenshot.empty() && !(*app)->engine().sceneName().empty()) {
            shot = (*app)->renderer()->saveScreenshot(args.screenshot);
        }
    }

    // An error here means the level could not be played as asked, and no JSON line is printed. A
    // bridge that failed is not an error: it is an outcome with completed false, and gets its
    // line.
    if (!outcome) {
        report(outcome.error().message);
        return 2;
    }
    const play::PlayOutcome& o = *outcome;
    // ordered_json keeps the keys in the order they are added, where plain json would sort them,
    // so the line reads the same way round each time.
    nlohmann::ordered_json line = {{"level", o.level},         {"vehicle", o.vehicle},
                                   {"completed", o.completed}, {"seconds", o.seconds},
                                   {"elements", o.elements},   {"joints_broken", o.jointsBroken}};
    // Rounded, so the line reads well; the exact figure is in no decision.
    line["peak_load"] = std::round(o.peakLoad * 1000) / 1000;
    line["max_load"] = std::round(o.maxLoad * 1000) / 1000;
    // The key is written in both cases, as an object or as null, so a reader of the line need not
    // test for its presence. The position is rounded to thousandths, the time is not.
    if (o.firstBreak) {
        const play::FirstBreak& b = *o.firstBreak;
        line["first_break"] = {
            {"seconds", b.seconds},
            {"at",
             {std::round(double(b.at.x) * 1000) / 1000, std::round(double(b.at.y) * 1000) / 1000}},
            {"element", b.element}};
    } else {
        line["first_break"] = nullptr;
    }
    // An empty reason becomes null, so that a script can tell "no failure" without comparing
    // strings. The entries in "runs" do the same.
    line["failure"] =
        o.failure.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(o.failure);
    line["hash"] = o.hash;
    if (args.runs > 0) {
        nlohmann::ordered_json runs = nlohmann::ordered_json::array();
        for (const play::RunOutcome& r : o.runs) {
            runs.push_back({{"completed", r.completed},
                            {"seconds", r.seconds},
                            {"joints_broken", r.jointsBroken},
                            {"failure", r.failure.empty() ? nlohmann::ordered_json(nullptr)
                                                          : nlohmann::ordered_json(r.failure)},
                            {"hash", r.hash}});
        }
        line["runs"] = runs;
    }
    if (!args.screenshot.empty() && shot) {
        line["screenshot"] = args.screenshot;
    }
    std::printf("%s\n", line.dump().c_str());
    // A picture that could not be saved is told after the outcome line, so the result of the run
    // is not lost. The status is then 2 even if the level was completed, and the line has no
    // "screenshot" key.
    if (!shot) {
        report(shot.error().message);
        return 2;
    }
    return o.completed ? 0 : 1;
}

// `quillmarsh screenshot`: one line naming the file written; 0, or 2 on bad input.
int runScreenshot(const ScreenshotArgs& args, const GameOptions& base) {
    // The solution is read before the app is created, so a bad file ends with 2 and no picture. A
    // renderer that cannot start gives 1 instead, which lets a script tell a machine's trouble
    // from its own input.
    play::ScreenshotOptions options;
    options.scene = play::sceneNameFor(args.scene);
    options.out = args.out;
    options.start = args.start;
    options.seconds = args.seconds;
    options.clicks = args.clicks;
    options.drawEveryFrame = args.overlay;
    if (!readSolution(args.solution, options.solution)) {
        return 2;
    }
    // The option's validator has already parsed this text, so the fallback is not reached from the
    // command line; it repeats the option's default.
    const WindowSize size = parseWindowSize(args.size).value_or(WindowSize{1280, 720});
    GameOptions game = base;
    game.display = GameOptions::Display::Headless;
    game.width = size.width;
    game.height = size.height;
    // stdout carries the line naming the file only.
    game.logOnStderr = true;
    // A solution is the bridge in the picture; without one the player's kept design shows.
    game.keepDesigns = args.solution.empty();
    game.overlay = args.overlay;

    engine::Status status;
    // The scene in the picture: clicks may have led to another one.
    std::string shown;
    {
        auto app = GameApp::create(game);
        if (!app) {
            report("cannot render: " + app.error().message);
            return 1;
        }
        status = play::screenshot((*app)->engine(), *(*app)->renderer(), options);
        // The name is copied while the app still exists; the engine that holds it is gone after
        // this block.
        shown = (*app)->engine().sceneName();
    }
    if (!status) {
        report(status.error().message);
        return 2;
    }
    std::printf("Wrote %s (%dx%d, scene \"%s\")\n", args.out.c_str(), size.width, size.height,
                shown.c_str());
    return 0;
}

using Runner = std::function<play::RunLevel(const std::string& worker)>;

// validate's checks, a level to a worker: its row, then the summary and the exit status.
int runChecks(const std::filesystem::path& assets, const std::vector<int>& levels, int jobs,
              const Runner& runner, bool release) {
    std::printf("%s\n", play::tableHeading().c_str());
    // Flushed before the workers start: the heading appears at once, and a worker process that
    // begins with a copy of the output buffer has no heading in it to print again.
    std::fflush(stdout);
    // A worker's answer: "<held> <bad input>\n" and the row.
    const auto answers = play::runEach(int(levels.size()), jobs, [&](int i) {
        // The worker's name is made from the index, so checks that run side by side get folders of
        // their own in the scratch directory: "level0", "level1" and so on.
        const play::LevelReport r =
            play::checkLevel(assets, levels[size_t(i)], runner("level" + std::to_string(i)));
        // The prefix is exactly four characters, and the loop below reads it by position. A level
        // that held on good input gives "1 0\n" and then its row: held at index 0, bad input at
        // index 2, the row from index 4.
        return std::string(r.held() ? "1" : "0") + (r.badInput ? " 1\n" : " 0\n") +
               play::tableRow(r);
    });
    std::vector<std::pair<int, bool>> reports;
    bool bad = false;
    for (size_t i = 0; i < levels.size(); ++i) {
        // A missing or too short answer means the worker did not finish. The level still gets a
        // row and counts as not held, which leads to status 1, not to the 2 kept for bad input.
        // The length test also makes the fixed positions below valid.
        if (!answers[i] || answers[i]->size() < 4) {
            play::LevelReport r;
            r.level = levels[i];
            r.error = "the check of this level stopped before it finished (a crash)";
            std::printf("%s\n", play::tableRow(r).c_str());
            reports.emplace_back(levels[i], false);
            continue;
        }
        const std::string& a = *answers[i];
        // Once set, the flag stays set, so one level with bad input decides the status whatever
        // the later ones do.
        bad = bad || a[2] == '1';
        std::printf("%s\n", a.substr(4).c_str());
        reports.emplace_back(levels[i], a[0] == '1');
    }
    // Placeholders in the services' addresses would ship unnoticed: said, though no check fails.
    {
        // Loading the settings may log; sending that to stderr keeps it out of the table on
        // stdout.
        engine::ConsoleLog quiet(engine::ConsoleLog::Streams::StderrOnly);
        const engine::ServiceSettings services =
            engine::loadServiceSettings(engine::Resources(assets), quiet);
        for (const std::string& line : play::placeholderWarnings(services)) {
            std::printf("%s\n", line.c_str());
        }
    }
    // --release: what a release needs besides levels that hold; each problem fails.
    std::vector<std::string> releaseFaults;
    if (release) {
        releaseFaults = play::releaseProblems(assets, play::gameVersion());
        for (const std::string& line : releaseFaults) {
            std::printf("%s\n", line.c_str());
        }
        // The strings built inside this call live until printf returns, so their c_str() pointers
        // stay valid. Keeping such a pointer in a variable first would leave it dangling.
        std::printf("validate: release %s: %s\n", std::string(play::gameVersion()).c_str(),
                    releaseFaults.empty()
                        ? "every release check held"
                        : (std::to_string(releaseFaults.size()) + " problem(s)").c_str());
    }
    std::printf("%s\n", play::summaryLine(reports).c_str());
    // Bad input outranks a failed check: with one of each the status is 2.
    if (bad) {
        return 2;
    }
    // all_of is true for an empty range, so without the first test a run that found no levels at
    // all would count as held.
    const bool held = !reports.empty() && std::all_of(reports.begin(), reports.end(),
                                                      [](const auto& r) { return r.second; });
    return held && releaseFaults.empty() ? 0 : 1;
}

// `validate --density K`: K random designs a player could draw on each level, in pieces over
// the workers; a row per level with the share that completed and the cheapest that did.
int runDensity(const ValidateArgs& args, const std::filesystem::path& assets,
               const std::vector<int>& levels, int jobs, const Runner& runner) {
    // Designs are shared out in pieces of this many. With --density 60 a level gets the pieces
    // 0–24, 25–49 and 50–59. A worker that stops early loses the designs of its piece and no
    // others.
    constexpr int kPiece = 25;
    // level is an index into levels, not the level's number. The designs run from first up to but
    // not including last.
    struct Piece {
        size_t level;
        int first, last;
    };
    std::vector<Piece> pieces;
    std::vector<play::SampleSpace> spaces;
    // pars, vehicles and spaces are all indexed like levels. Each pass of the loop adds one entry
    // to each of them or returns, so they cannot drift apart.
    std::vector<int> pars, vehicles;
    for (size_t l = 0; l < levels.size(); ++l) {
        const std::string name = "Level" + std::to_string(levels[l]);
        auto solution = play::loadSolution(assets / "Solutions" / (name + ".json"));
        if (!solution) {
            report(solution.error().message);
            return 2;
        }
        // The shipped solution gives two figures here: its element count is the par the results
        // are compared with, and its vehicle, or 1 if it names none, drives over the random
        // designs.
        pars.push_back(play::elementCount(*solution));
        vehicles.push_back(solution->vehicle.value_or(1));
        auto scene = play::levelScene(assets, levels[l]);
        if (!scene) {
            report(scene.error().message);
            return 2;
        }
        spaces.push_back(play::sampleSpace(assets, play::readLayout(*scene)));
        for (int first = 0; first < args.density; first += kPiece) {
            pieces.push_back({l, first, std::min(args.density, first + kPiece)});
        }
    }
    // A worker's answer: one line "<index> <elements placed>" per design that completed.
    const auto answers = play::runEach(int(pieces.size()), jobs, [&](int i) {
        const Piece& p = pieces[size_t(i)];
        const play::RunLevel run = runner("piece" + std::to_string(i));
        std::string out;
        // A design is fully determined by the sample space, the seed, the level's number and d.
        // That is why a worker sends back just the index, and why the result does not depend on
        // how the pieces fall to the workers.
        for (int d = p.first; d < p.last; ++d) {
            play::PlayOptions o;
            o.level = std::to_string(levels[p.level]);
            o.vehicle = vehicles[p.level];
            o.stopAtVerdict = true;
            o.solution.strokes = play::randomDesign(
                spaces[p.level], play::designSeed(args.seed, levels[p.level], d));
            auto played = run(o);
            // A run that ends in an error is treated like one that did not complete: it adds no
            // line, but still counts among the designs tried.
            if (played && played->completed && played->verdictSeen.empty()) {
                // Design 37 completed with 12 elements gives "37 12". The reader below takes the
                // two numbers in this order.
                out += std::to_string(d) + " " + std::to_string(played->elements) + "\n";
            }
        }
        // An empty string is a full answer meaning that no design completed; it differs from an
        // absent answer, which marks a worker that stopped.
        return out;
    });
    std::printf("%-8s %-8s %-10s %-10s %s\n", "level", "designs", "completed", "density",
                "cheapest (par)");
    bool broken = false;
    for (size_t l = 0; l < levels.size(); ++l) {
        // The element count comes first in the pair, so the plain sort below puts the cheapest
        // design in front and breaks ties by the lower index.
        std::vector<std::pair<int, int>> done;  // (elements, index)
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].level != l) {
                continue;
            }
            if (!answers[i]) {
                broken = true;
                continue;
            }
            std::istringstream lines(*answers[i]);
            int index = 0, elements = 0;
            while (lines >> index >> elements) {
                done.emplace_back(elements, index);
            }
        }
        std::sort(done.begin(), done.end());
        // The divisor is the number of designs asked for, even if a piece was lost, so the share
        // can then come out too low but not too high. It is above 0, since runValidate comes here
        // just for a positive density. 3 completed of 2000 prints as 0.150 %.
        const double share = 100.0 * double(done.size()) / double(args.density);
        const std::string cheapest = done.empty() ? "-" : std::to_string(done.front().first);
        char percent[32];
        std::snprintf(percent, sizeof percent, "%.3f %%", share);
        std::printf("Level%-3d %-8d %-10zu %-10s %s (%d)%s\n", levels[l], args.density, done.size(),
                    percent, cheapest.c_str(), pars[l],
                    !done.empty() && done.front().first < pars[l] ? " below par" : "");
        if (!args.found.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(args.found, ec);
            // The list is sorted by now, so the limit of 20 keeps the cheapest. The strokes are
            // drawn again from the same space and seed as in the worker; if the arguments differed
            // from those there, the file would hold another design than the one that completed.
            for (size_t k = 0; k < done.size() && k < 20; ++k) {
                nlohmann::json strokes = nlohmann::json::array();
                for (const play::Stroke& s : play::randomDesign(
                         spaces[l], play::designSeed(args.seed, levels[l], done[k].second))) {
                    strokes.push_back({{"kind", s.kind},
                                       {"from", {s.from.x, s.from.y}},
                                       {"to", {s.to.x, s.to.y}}});
                }
                const std::filesystem::path file =
                    std::filesystem::path(args.found) /
                    ("Level" + std::to_string(levels[l]) + "-found-" +
                     std::to_string(done[k].second) + ".json");
                std::ofstream(file)
                    << nlohmann::json{{"vehicle", vehicles[l]}, {"strokes", strokes}}.dump()
                    << "\n";
            }
        }
    }
    // Brings the rows out before the message on stderr, so the two do not appear in the wrong
    // order.
    std::fflush(stdout);
    if (broken) {
        report("validate: a worker stopped before it finished (a crash); its designs are left out");
        return 1;
    }
    return 0;
}

// `quillmarsh level encode FILE`: the share code of a description file (with --solution, the
// author's bridge in it too) on stdout; 0, or 2 on bad input.
int runLevelEncode(const LevelArgs& args) {
    // The code is printed after all the checks have passed, so on bad input stdout stays empty and
    // a script cannot pick up half a result.
    auto text = engine::readWholeFile(args.file, args.file);
    if (!text) {
        report(text.error().message);
        return 2;
    }
    auto desc = leveldata::parseDescription(*text, args.file);
    if (!desc) {
        report(desc.error().message);
        return 2;
    }
    std::optional<nlohmann::json> bridge;
    if (!args.solution.empty()) {
        auto solution = engine::readWholeFile(args.solution, args.solution);
        if (!solution) {
            report(solution.error().message);
            return 2;
        }
        // The last argument turns exceptions off: broken JSON gives a discarded value instead of a
        // throw. j is not used until parseSolution has accepted the same text, so the player sees
        // that parser's message.
        nlohmann::json j = nlohmann::json::parse(*solution, nullptr, false);
        // The solution file's own checks first, then the code's limits on a bridge.
        if (auto checked = play::parseSolution(*solution, args.solution); !checked) {
            report(checked.error().message);
            return 2;
        }
        if (engine::Status s = leveldata::checkBridge(j, args.solution); !s) {
            report(s.error().message);
            return 2;
        }
        bridge = std::move(j);
    }
    std::printf("%s\n", leveldata::encodeLevel(*desc, bridge).c_str());
    return 0;
}

// `quillmarsh level decode CODE`: the description a code holds (with --bridge, the code's
// whole contents: {"level", "bridge"}), to stdout or --out; 0, or 2 on a bad code.
int runLevelDecode(const LevelArgs& args) {
    // A code that does not decode ends here, before an output file is opened, so an existing file
    // of that name keeps its contents.
    auto shared = leveldata::decodeLevel(args.code);
    if (!shared) {
        report(shared.error().message);
        return 2;
    }
    nlohmann::ordered_json doc = shared->level;
    // If both flags are given --scene wins and the bridge is left out. The scene is built on the
    // template from the assets; the other two forms need nothing but the code.
    if (args.scene) {
        auto scene =
            leveldata::buildScene(shared->level, engine::Resources(args.assetDir), "level code");
        if (!scene) {
            report(scene.error().message);
            return 2;
        }
        doc = *scene;
    } else if (args.bridge) {
        // "bridge" is written even if the code holds none, then as null. Asking to see a missing
        // bridge is no error here, while runLevelPlay, which would have to draw it, refuses.
        doc = {{"level", shared->level}};
        doc["bridge"] = shared->bridge ? nlohmann::ordered_json(*shared->bridge) : nullptr;
    }
    const std::string text = doc.dump(1) + "\n";
    if (args.out.empty()) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    std::FILE* f = std::fopen(args.out.c_str(), "wb");
    // The tests run in this order, so nothing is written to a file that did not open. fclose
    // counts as well: buffered bytes may reach the disk only then, and a full disk can first show
    // there.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        report(args.out + ": cannot be written");
        return 2;
    }
    return 0;
}

// `quillmarsh level play CODE`: the code's level played as `play` plays a level (the code's
// bridge with --bridge, else --solution or none), one JSON line.
int runLevelPlay(const LevelArgs& args, PlayArgs playArgs, const GameOptions& base) {
    // playArgs is taken by value because this function fills in the level and the bridge before
    // passing it on; the caller's struct stays as parsed.
    auto shared = leveldata::decodeLevel(args.code);
    if (!shared) {
        report(shared.error().message);
        return 2;
    }
    // Must come before the bridge is dereferenced below, as a code may hold a level without one.
    if (args.bridge && !shared->bridge) {
        report("level code: holds no bridge");
        return 2;
    }
    if (args.bridge) {
        // The bridge goes through the solution file's own checks, as any other.
        auto solution = play::parseSolution(shared->bridge->dump(), "level code: bridge");
        if (!solution) {
            report(solution.error().message);
            return 2;
        }
        playArgs.bridge = std::move(*solution);
    }
    // The level is moved out of shared, so this comes after the last use of shared. It also has to
    // come before runPlay, which knows the level just by the name kSharedScene.
    leveldata::setSharedLevel(leveldata::asSharedLevel(std::move(shared->level)));
    playArgs.level = leveldata::kSharedScene;
    return runPlay(playArgs, base);
}

// `quillmarsh validate`: a table row per shipped level and a summary line on stdout; 0 when
// every check held, 1 when one did not, 2 on bad input (a level that does not exist, a vehicle
// whose template cannot be built).
int runValidate(const ValidateArgs& args, const GameOptions& base) {
    GameOptions game = base;
    game.logOnStderr = true;
    game.keepDesigns = false;
    // A link a run's taps open is said on stderr: stdout is the table.
    game.printLine = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    // Without --data-dir the runs' progress goes to a folder of their own, not the player's; each
    // worker keeps its own.
    std::filesystem::path scratch;
    // dataDir is unset just when --data-dir was not given. An empty scratch path then serves as
    // the sign for "the player named a folder", both when a worker starts and at the cleanup. The
    // process id in the name keeps two validations at the same time apart.
    if (!game.dataDir) {
        std::error_code ec;
        scratch = std::filesystem::temp_directory_path(ec) /
                  ("quillmarsh-validate-" + std::to_string(::getpid()));
    }
    const int jobs = args.jobs > 0 ? args.jobs : play::defaultJobs();
    std::vector<int> levels =
        args.levels.empty() ? play::shippedLevels(base.assetDir) : args.levels;
    // Works in two steps: a worker's name gives a function, and that function plays one set of
    // options. The name is captured by value because it must outlive this call; the rest is
    // captured by reference and lasts until runValidate returns.
    auto runner = [&](const std::string& worker) -> play::RunLevel {
        return [&, worker](const play::PlayOptions& options) -> engine::Result<play::PlayOutcome> {
            // --seconds from the command line replaces the time limit in the options, so the
            // checks and the random designs need not pass it along.
            play::PlayOptions o = options;
            o.seconds = args.seconds;
            GameOptions g = game;
            // Gives a folder such as "level0" or "piece3" under the scratch directory. With
            // --data-dir the folder the player named is used unchanged by all workers.
            if (!scratch.empty()) {
                g.dataDir = (scratch / worker).string();
            }
            // Each run gets a new app, so no scene or engine state passes from one run to the
            // next. Runs of the same worker do share its store folder.
            auto app = GameApp::create(g);
            if (!app) {
                return app.error();
            }
            return play::play((*app)->engine(), o);
        };
    };
    int status = 0;
    if (args.density > 0) {
        status = runDensity(args, base.assetDir, levels, jobs, runner);
    } else {
        status = runChecks(base.assetDir, levels, jobs, runner, args.release);
    }
    // Removes just the folder made for this run; one named with --data-dir is left alone. The
    // error code is ignored on purpose, so that a failed cleanup does not change the result of the
    // checks.
    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return status;
}

// `quillmarsh --headless`: the scene at the fixed frame rate, without a window.
int runHeadless(const std::string& scene, double seconds, const GameOptions& options) {
    auto app = GameApp::create(options);
    if (!app) {
        report(app.error().message);
        return 1;
    }
    engine::Engine& eng = (*app)->engine();
    if (engine::Status s = eng.loadSceneNow(scene); !s) {
        report(s.error().message);
        return 2;
    }
    // Rounded, not cut off: 2 s at 1/60 s a step is 120 frames even if the division comes out
    // slightly below 120. With --seconds 0 the scene is loaded and no frame runs.
    const long frames = std::lround(seconds / engine::Engine::kFixedStep);
    long ran = 0;
    // ran counts the frames that really ran, so the line below is right as well when the game asks
    // to quit early.
    for (; ran < frames && !(*app)->quitRequested(); ++ran) {
        eng.frame(engine::Engine::kFixedStep);
    }
    std::printf("Ran scene \"%s\" headless for %.2f s of game time (%ld frames).\n",
                eng.sceneName().c_str(), eng.time(), ran);
    std::printf("Settings are stored in %s\n", (*app)->storePath().empty()
                                                   ? "memory only (the store could not be opened)"
                                                   : (*app)->storePath().c_str());
    return 0;
}

// Takes its own copy of the options because it changes them: a window and sound are switched on
// here, so the other commands keep whatever GameOptions starts with.
int runInWindow(const std::string& scene, GameOptions options) {
    options.display = GameOptions::Display::Window;
    options.sound = true;
    engine::requireWindowSystem();
    auto app = GameApp::create(options);
    if (!app) {
        report("cannot open a window: " + app.error().message);
        std::fprintf(stderr,
                     "quillmarsh: on a machine without a display, run `quillmarsh --headless`.\n");
        return 1;
    }
    // The scene is loaded before the loop begins, so a wrong name ends with a message and status 2
    // instead of an empty window that stays open.
    if (engine::Status s = (*app)->engine().loadSceneNow(scene); !s) {
        report(s.error().message);
        return 2;
    }
    GameApp& game = **app;
    beforeWindowLoop(game);
    // The lambda refers to the app, which stays alive because it is a local of this function and
    // run is called within it.
    game.window()->run([&game] { return game.quitRequested(); });
    return 0;
}

}  // namespace

std::optional<WindowSize> parseWindowSize(std::string_view text) {
    // Splits at the first lowercase x: "1280x720" gives "1280" and "720". A second x lands in the
    // right-hand part and is refused there, as in "1x2x3"; a capital X is not found at all.
    const size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    auto side = [](std::string_view digits, int& out) {
        // from_chars would take a minus sign for an int, so anything but digits is turned away
        // first. An empty side, as in "x720", fails here too.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        // A number too large for an int sets ec, so the range test that follows is made on a value
        // that was really read. 0 is refused, since a picture needs at least one pixel each way.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return ec == std::errc{} && end == digits.data() + digits.size() && out >= 1 &&
               out <= kMaxWindowSide;
    };
    WindowSize size;
    if (!side(text.substr(0, x), size.width) || !side(text.substr(x + 1), size.height)) {
        return std::nullopt;
    }
    return size;
}

int runCommandLine(int argc, const char* const* argv, const std::filesystem::path& assetDir) {
    CLI::App cli{
        "Quillmarsh: draw a bridge of rails, props and ropes, then watch a vehicle cross it."};
    // These locals and the argument structs below are written by CLI11 through references during
    // cli.parse, so they must live in this function and not in a helper that returns before it.
    std::string dataDir;
    std::string scene = "Main menu";
    double seconds = 2.0;
    bool headless = false;
    std::string logLevel = "info";
    bool verbose = false;
    cli.add_option("--data-dir", dataDir,
                   "Folder for the settings store (default: $QUILLMARSH_DATA_DIR, else the user's "
                   "data folder)")
        ->check(kFolderName);
    cli.add_option("--scene", scene, "Scene to open")->capture_default_str();
    cli.add_flag("--headless", headless,
                 "Run the scene without a window for --seconds of game time, then exit");
    cli.add_option("--seconds", seconds, "Game time to run with --headless")
        ->capture_default_str()
        ->check(decimal(true))
        ->check(CLI::Range(0.0, 3600.0));
    addLogLevelOption(cli, logLevel, verbose);
    std::string language;
    addLanguageOption(cli, language);
    bool overlay = false;
    addOverlayOption(cli, overlay);
    // Shared by the main command and the subcommands that add the service options, so
    // applyServiceArgs needs calling once, whichever of them the player typed the options on.
    ServiceArgs serviceArgs;
    addServiceOptions(cli, serviceArgs);
    cli.set_version_flag("--version", "quillmarsh " + std::string(play::gameVersion()),
                         "Print the version and exit");

    PlayArgs playArgs;
    CLI::App* playCmd =
        cli.add_subcommand("play", "Play a level from a solution file and report the outcome");
    playCmd
        ->add_option("LEVEL", playArgs.level,
                     "Level number, scene name or level description file (FILE.json)")
        ->required();
    playCmd->add_option("--vehicle", playArgs.vehicle, "Vehicle number (default: the solution's)")
        ->check(decimal(false))
        ->check(CLI::Range(0, 1000000));
    playCmd->add_option("--solution", playArgs.solution, "Solution file of strokes to draw")
        ->check(kFileName);
    playCmd->add_option("--seconds", playArgs.seconds, "Game time the run may take")
        ->capture_default_str()
        ->check(decimal(true))
        ->check(CLI::Range(0.0, 3600.0));
    playCmd->add_flag("--headless", playArgs.headless, "Run without a window (the only mode)");
    playCmd
        ->add_option("--screenshot", playArgs.screenshot,
                     "Render off screen and write the last frame to this PNG file")
        ->check(kOutputFile);
    playCmd->add_option("--data-dir", dataDir, "Folder for the settings store")->check(kFolderName);
    addLogLevelOption(*playCmd, logLevel, verbose);
    addLanguageOption(*playCmd, language);
    addClickOption(*playCmd, playArgs.clicks, "after the start, then run --seconds");
    playCmd
        ->add_option("--runs", playArgs.runs,
                     "Run, stop and start again this many times in one scene, waiting 0 to 300 "
                     "frames (from --seed) before each start; the line lists every run")
        ->check(decimal(false))
        ->check(CLI::Range(1, 1000));
    playCmd->add_option("--seed", playArgs.seed, "Seed of the waits and jittered frame times")
        ->capture_default_str()
        ->check(kSeed);
    playCmd
        ->add_option("--frame-times", playArgs.frameTimes,
                     "fixed: one 1/60 s step a frame; jitter: frame times from 1/240 s to 1/15 s "
                     "drawn from --seed, as a busy window passes them")
        ->capture_default_str()
        ->check(CLI::IsMember({"fixed", "jitter"}));
    addOverlayOption(*playCmd, playArgs.overlay);
    addServiceOptions(*playCmd, serviceArgs);

    ScreenshotArgs shotArgs;
    CLI::App* shotCmd = cli.add_subcommand("screenshot", "Render a scene off screen to a PNG file");
    shotCmd->add_option("SCENE", shotArgs.scene, "Level number or scene name")->required();
    shotCmd->add_option("--out", shotArgs.out, "PNG file to write")->required()->check(kOutputFile);
    shotCmd->add_option("--solution", shotArgs.solution, "Solution file of strokes to draw first")
        ->check(kFileName);
    shotCmd->add_option("--seconds", shotArgs.seconds, "Game time to run before the picture")
        ->capture_default_str()
        ->check(decimal(true))
        ->check(CLI::Range(0.0, 3600.0));
    shotCmd->add_flag("--start", shotArgs.start, "Press the start button before running");
    shotCmd->add_option("--size", shotArgs.size, "Picture size in pixels, WIDTHxHEIGHT")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return parseWindowSize(text)
                           ? std::string()
                           : "expected WIDTHxHEIGHT in pixels, each 1 to 16384, not " + text;
            },
            "WxH"));
    shotCmd->add_option("--data-dir", dataDir, "Folder for the settings store")->check(kFolderName);
    addLogLevelOption(*shotCmd, logLevel, verbose);
    addLanguageOption(*shotCmd, language);
    addClickOption(*shotCmd, shotArgs.clicks, "after the solution and --start, before --seconds");
    addOverlayOption(*shotCmd, shotArgs.overlay);
    addServiceOptions(*shotCmd, serviceArgs);

    LevelArgs levelArgs;
    // Kept apart from playArgs; runLevelPlay fills in its level and bridge from the code.
    PlayArgs levelPlayArgs;
    CLI::App* levelCmd =
        cli.add_subcommand("level", "Share codes: a level description as a short text, and back");
    // Bare `quillmarsh level` is thus a parse error and ends with status 2. Without this rule it
    // would match none of the branches at the end and open the game's window.
    levelCmd->require_subcommand(1);
    CLI::App* encodeCmd =
        levelCmd->add_subcommand("encode", "Print the share code of a level description file");
    encodeCmd->add_option("FILE", levelArgs.file, "Level description (docs/level-format.md)")
        ->required()
        ->check(kFileName);
    encodeCmd
        ->add_option("--solution", levelArgs.solution,
                     "The author's bridge (a solution file), hidden in the code")
        ->check(kFileName);
    CLI::App* decodeCmd =
        levelCmd->add_subcommand("decode", "Print the level description a share code holds");
    decodeCmd->add_option("CODE", levelArgs.code, "Share code")->required();
    decodeCmd->add_flag("--bridge", levelArgs.bridge,
                        "Print the author's bridge too: {\"level\", \"bridge\"}");
    decodeCmd->add_flag("--scene", levelArgs.scene,
                        "Print the scene the level builds (as the game loads it) instead");
    decodeCmd->add_option("--out", levelArgs.out, "File to write instead of stdout")
        ->check(kOutputFile);
    CLI::App* levelPlayCmd = levelCmd->add_subcommand(
        "play", "Play the level of a share code and report the outcome, as play does");
    levelPlayCmd->add_option("CODE", levelArgs.code, "Share code")->required();
    levelPlayCmd->add_flag("--bridge", levelArgs.bridge, "Draw the author's bridge from the code");
    levelPlayCmd
        ->add_option("--solution", levelPlayArgs.solution, "Solution file of strokes to draw")
        ->check(kFileName);
    levelPlayCmd
        ->add_option("--vehicle", levelPlayArgs.vehicle, "Vehicle number (default: the bridge's)")
        ->check(decimal(false))
        ->check(CLI::Range(0, 1000000));
    levelPlayCmd->add_option("--seconds", levelPlayArgs.seconds, "Game time the run may take")
        ->capture_default_str()
        ->check(decimal(true))
        ->check(CLI::Range(0.0, 3600.0));
    levelPlayCmd->add_option("--data-dir", dataDir, "Folder for the settings store")
        ->check(kFolderName);
    addLogLevelOption(*levelPlayCmd, logLevel, verbose);

    ValidateArgs validateArgs;
    CLI::App* validateCmd = cli.add_subcommand(
        "validate",
        "Play every shipped level with its solution, with an empty bridge and (from level 5) "
        "with each element of the solution left out; one row per level");
    validateCmd->add_option("--level", validateArgs.levels, "Check only this level (repeatable)")
        ->check(CLI::Range(1, 1000000))
        ->take_all()
        ->expected(1);
    validateCmd->add_option("--seconds", validateArgs.seconds, "Game time each run may take")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    // The range starts at 1, so the 0 that stands for "one per core" can come just from leaving
    // the option out. --density works the same way with its 0 for "the checks".
    validateCmd->add_option("--jobs", validateArgs.jobs, "Worker processes (default: one per core)")
        ->check(CLI::Range(1, 1024));
    validateCmd
        ->add_option("--density", validateArgs.density,
                     "Instead of the checks, play this many random designs a player could draw "
                     "on each level and print the share that completes")
        ->check(CLI::Range(1, 10000000));
    validateCmd->add_option("--seed", validateArgs.seed, "Seed of --density's designs")
        ->capture_default_str();
    validateCmd->add_option("--found", validateArgs.found,
                            "Folder where --density writes up to 20 designs per level that "
                            "completed, cheapest first");
    validateCmd->add_option("--data-dir", dataDir,
                            "Folder for the settings store (default: a scratch folder, removed "
                            "afterwards)");
    validateCmd->add_flag("--release", validateArgs.release,
                          "Check a release too: no placeholder address in the settings, every "
                          "text in every language, a solution for every level, every vehicle "
                          "within reach, the changelog and the credits at this version");
    addLogLevelOption(*validateCmd, logLevel, verbose);
    addServiceOptions(*validateCmd, serviceArgs);

    try {
        // CLI11 leaves by exception for --help and --version as well as for errors. cli.exit
        // prints the text that belongs to it and returns 0 for the first two; its various error
        // numbers are all folded into 2.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is not an error; bad arguments are bad input like any other.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    // Checked before an app exists, so a misspelt language stops any command at once, even one
    // that shows no text.
    if (!knownLanguage(language)) {
        return 2;
    }
    // --verbose beats --log-level when both are given. Otherwise at() finds the name, since the
    // option accepts just the four in the table.
    GameOptions base =
        baseOptions(dataDir, assetDir, verbose ? engine::LogLevel::Debug : kLogLevels.at(logLevel));
    base.language = language;
    applyServiceArgs(serviceArgs, base);
    if (playCmd->parsed()) {
        return runPlay(playArgs, base);
    }
    if (shotCmd->parsed()) {
        return runScreenshot(shotArgs, base);
    }
    if (validateCmd->parsed()) {
        return runValidate(validateArgs, base);
    }
    if (encodeCmd->parsed()) {
        return runLevelEncode(levelArgs);
    }
    if (decodeCmd->parsed()) {
        levelArgs.assetDir = assetDir;
        return runLevelDecode(levelArgs);
    }
    if (levelPlayCmd->parsed()) {
        // Each option is valid alone, so CLI11 has nothing to object to. Without this refusal
        // runPlay would read the file and then silently replace it with the code's bridge.
        if (levelArgs.bridge && !levelPlayArgs.solution.empty()) {
            report("level play: --bridge or --solution, not both");
            return 2;
        }
        return runLevelPlay(levelArgs, levelPlayArgs, base);
    }
    // Reached when none of the subcommands above was parsed, so these are the options of the main
    // command. The overlay is passed on for the window alone, as runHeadless draws no picture.
    if (headless) {
        return runHeadless(scene, seconds, base);
    }
    base.overlay = overlay;
    return runInWindow(scene, base);
}
