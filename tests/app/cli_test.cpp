// The command line as a user runs it: `screenshot` and `play --screenshot` writing PNGs through
// the off-screen renderer, their bad input, and the picture size argument.

#include "app/cli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/design_sampler.h"
#include "app/release_check.h"
#include "app/validate.h"
#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"
#include "support/png_image.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using testing_support::TempDir;

namespace {

// What one command line left behind: its exit code and the text it wrote to each stream. The code
// starts at -1, a value no test here expects, so an unset result can't pass for a real one.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the command line on the shipped assets (or assets), with the settings store in dir.
// Without dir, the arguments are all there is.
Outcome run(std::vector<std::string> args, const TempDir* dir,
            const std::filesystem::path& assets = testing_support::shippedAssets()) {
    // The program name fills argv[0], so the caller's first word lands at index 1.
    args.insert(args.begin(), "quillmarsh");
    // Appended last, after the caller's own arguments, so a case ending in a bare option such as
    // --click is followed by --data-dir on the real command line. The tests find the run's
    // settings.db in this folder afterwards.
    if (dir) {
        args.push_back("--data-dir");
        args.push_back(dir->path().string());
    }
    // The pointers borrow from the strings in args, so args must be complete before this loop: a
    // later insertion could move the strings and leave argv dangling.
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome r;
    r.code = runCommandLine(static_cast<int>(argv.size()), argv.data(), assets);
    // Text still in stdio's buffer has to be written out before the capture ends, or it would be
    // missing from r.out.
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

// The usual form, with a directory by reference; the pointer form above remains for runs that must
// not get a --data-dir appended.
Outcome run(std::vector<std::string> args, const TempDir& dir,
            const std::filesystem::path& assets = testing_support::shippedAssets()) {
    return run(std::move(args), &dir, assets);
}

// A picture read back from disk. Check valid before the size: width and height stay 0 when the
// image could not be decoded, while bytes holds whatever the file contained.
struct Png {
    bool valid = false;
    uint32_t width = 0, height = 0;
    std::string bytes;
};

Png readPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    Png png;
    // The raw bytes let two pictures be compared without looking at pixels. A file that can't be
    // opened gives an empty string here.
    png.bytes.assign(std::istreambuf_iterator<char>(in), {});
    const testing_support::PngImage image(file);
    png.valid = image.ok();
    if (png.valid) {
        png.width = uint32_t(image.width());
        png.height = uint32_t(image.height());
    }
    return png;
}

std::string solutionFile() {
    return (testing_support::shippedAssets() / "Solutions" / "Level1.json").string();
}

}  // namespace

// Pins the range from both ends: 1 and 16384 are accepted, 0 and 16385 refused. The refused texts
// also fix the form: a lower-case x between two runs of digits, with no sign, space, fraction or
// third number. The eleven-digit width has to be refused rather than wrapped into a small one.
TEST(WindowSizeTest, ParsesWidthByHeightAndRefusesTheRest) {
    EXPECT_EQ(parseWindowSize("1280x720")->width, 1280);
    EXPECT_EQ(parseWindowSize("1280x720")->height, 720);
    EXPECT_EQ(parseWindowSize("1x16384")->height, 16384);
    for (const char* bad :
         {"", "1280", "x720", "1280x", "0x720", "1280x0", "-1x720", "+1x720", "1280X720",
          "12a0x720", " 1280x720", "1280x720x3", "16385x720", "99999999999x720", "1280.5x720"}) {
        EXPECT_FALSE(parseWindowSize(bad)) << bad;
    }
}

TEST(ScreenshotCommandTest, WritesTheLevelAtTheAskedSizeWithTheSolutionDrawn) {
    TempDir dir;
    const auto plain = dir.path() / "plain.png";
    // Without --size this run also pins the default of 1280x720, and "1" as another way to name
    // the scene Level1.
    Outcome r = run({"screenshot", "1", "--out", plain.string()}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Wrote " + plain.string() + " (1280x720, scene \"Level1\")\n")
        << "one line, and the game's own chatter kept off stdout";
    Png png = readPng(plain);
    ASSERT_TRUE(png.valid);
    EXPECT_EQ(png.width, 1280u);
    EXPECT_EQ(png.height, 720u);

    const auto small = dir.path() / "small.png";
    const auto drawn = dir.path() / "drawn.png";
    // This picture and the next share scene, size and a --seconds of 0; only --solution and
    // --start differ, so a difference in bytes can be put down to them.
    ASSERT_EQ(run({"screenshot", "Level1", "--out", small.string(), "--size", "320x180",
                   "--seconds", "0"},
                  dir)
                  .code,
              0);
    r = run({"screenshot", "Level1", "--out", drawn.string(), "--size", "320x180", "--seconds", "0",
             "--solution", solutionFile(), "--start"},
            dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const Png a = readPng(small), b = readPng(drawn);
    ASSERT_TRUE(a.valid && b.valid);
    EXPECT_EQ(b.width, 320u);
    EXPECT_EQ(b.height, 180u);
    EXPECT_NE(a.bytes, b.bytes) << "the drawn bridge shows";
}

// Tall and large pictures: the sky quad far larger than the screen once crashed SDL's software
// triangle filler.
TEST(ScreenshotCommandTest, TallAndLargePicturesAreWritten) {
    TempDir dir;
    for (const char* size : {"1280x4096", "2160x3840"}) {
        SCOPED_TRACE(size);
        const auto out = dir.path() / "tall.png";
        const Outcome r =
            run({"screenshot", "1", "--out", out.string(), "--size", size, "--seconds", "0"}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        const Png png = readPng(out);
        ASSERT_TRUE(png.valid);
        // Rebuilds the argument's form from the decoded numbers, so 1280 and 4096 must give
        // exactly "1280x4096"; a clamped or swapped side would show here.
        EXPECT_EQ(std::to_string(png.width) + "x" + std::to_string(png.height), size);
    }
}

// Each case has to exit with 2, name the culprit on stderr and print no "Wrote" line. The cases
// that pass out share one path, and the check after the loop holds that none of them left a file
// there, not even one whose second --click is the bad one.
TEST(ScreenshotCommandTest, BadInputIsRefusedWithStatus2AndNamesWhatIsWrong) {
    TempDir dir;
    const std::string out = (dir.path() / "x.png").string();
    // Well-formed JSON whose Rail stroke lacks "from", so the refusal has to come from reading the
    // stroke and not from the parser. The matching case expects the file's path, the place
    // /strokes/0 and the missing key in one message.
    const auto broken = dir.write("broken.json", R"({"strokes": [{"kind": "Rail"}]})");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is a fragment to be found in stderr, not the whole text: the path for a file
    // problem, the option or button name for an argument problem.
    const Case cases[] = {
        {{"screenshot", "Nowhere", "--out", out}, "Scenes/Nowhere.json"},
        {{"screenshot", "1", "--out", out, "--size", "1280by720"}, "--size"},
        {{"screenshot", "1", "--out", out, "--size", "0x720"}, "--size"},
        {{"screenshot", "1"}, "--out"},
        {{"screenshot", "1", "--out", out, "--solution", broken.string()},
         broken.string() + ": /strokes/0: Rail needs \"from\""},
        {{"screenshot", "1", "--out", out, "--solution", (dir.path() / "none.json").string()},
         "none.json"},
        {{"screenshot", "1", "--out", (dir.path() / "no" / "such" / "x.png").string()},
         (dir.path() / "no" / "such" / "x.png").string()},
        {{"screenshot", "Main menu", "--out", out, "--start"}, "scene \"Main menu\" has no"},
        {{"screenshot", "1", "--out", out, "--click", "Menu button", "--click", "Nope"},
         "--click \"Nope\""},

        {{"screenshot", "1", "--out", out, "--click"}, "--click"},
        {{"play", "1", "--click", "Nope"}, "--click \"Nope\""},
        // Without a picture to draw the 30 s of waiting pass quickly.
        {{"play", "1", "--click", "Next button"}, "\"Next button\": not clickable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Outcome r = run(c.args, dir);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Wrote"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Completion and picture are reported separately: a run that leaves the level uncompleted exits
// with 1 and still writes its last frame. A picture that can't be written gives 2 instead, though
// no bridge was drawn there either.
TEST(PlayCommandTest, ScreenshotHoldsTheLastFrameOfAFailedRunToo) {
    TempDir dir;
    const auto shot = dir.path() / "run.png";
    Outcome r = run({"play", "1", "--seconds", "0.5", "--screenshot", shot.string()}, dir);
    EXPECT_EQ(r.code, 1) << "no bridge, so the level is not completed\n" << r.err;
    // Both searches work on raw text, so they need JSON printed without spaces after the colons,
    // and a path without characters that JSON would escape.
    EXPECT_NE(r.out.find("\"completed\":false"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"screenshot\":\"" + shot.string() + "\""), std::string::npos) << r.out;
    const Png png = readPng(shot);
    ASSERT_TRUE(png.valid);
    EXPECT_EQ(png.width, 1280u);

    // The folder "no" was never created, so the picture can't be written.
    r = run({"play", "1", "--seconds", "0", "--screenshot", (dir.path() / "no" / "x.png").string()},
            dir);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find((dir.path() / "no" / "x.png").string()), std::string::npos) << r.err;
}

// The way a new player goes: answer the consent window, pick a level (a locked one first, which
// ignores the tap) and a vehicle; the level opens with both choices stored.
TEST(ScreenshotCommandTest, TheMenuIsPlayedThroughItsButtonsFromAFreshStore) {
    TempDir dir;
    const auto shot = dir.path() / "level.png";
    // The clicks are taken in order. Agree has to come first because a fresh store has no answer,
    // so the consent window stands where the menu would be. Level 2 comes before Level 1 so that a
    // wrongly accepted tap would open the wrong scene or store the wrong level.
    Outcome r =
        run({"screenshot", "Main menu", "--click", "Agree button", "--click", "Play button",
             "--click", "Level 2 button", "--click", "Level 1 button", "--click",
             "Vehicle 1 button", "--seconds", "0.5", "--size", "320x180", "--out", shot.string()},
            dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("scene \"Level1\""), std::string::npos) << r.out;
    // The store is opened only after the run has returned, so the checks read what was saved to
    // the file and not state held in memory.
    engine::RecordingLog log;
    auto store = engine::SqliteSettingsStore::open(dir.path() / "settings.db", log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getString("PrivacyPolicy"), "True");
    // The fallback of -1 is neither of the expected values, so a choice that was never saved fails
    // here instead of passing for a real one.
    EXPECT_EQ(store->getInt("Level", -1), 1) << "the locked level 2 was not chosen";
    EXPECT_EQ(store->getInt("Vehicle", -1), 1);
}

// A player's kept bridge stays out of a scripted one: `play` draws only its solution and leaves
// the kept design as it was.
TEST(PlayCommandTest, ASolutionIsDrawnAloneAndThePlayersKeptDesignStays) {
    TempDir dir;
    const std::string kept = R"({"strokes": [{"kind": "Rail", "from": [0, 0], "to": [2, 1]}]})";
    {
        engine::RecordingLog log;
        auto store = engine::SqliteSettingsStore::open(dir.path() / "settings.db", log);
        ASSERT_NE(store, nullptr);
        store->setString("Design1", kept);
    }
    const auto solution = testing_support::shippedAssets() / "Solutions/Level1.json";
    Outcome r = run({"play", "1", "--solution", solution.string()}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"elements\":1,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"first_break\":null"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"failure\":null"), std::string::npos) << "a completion" << r.out;
    engine::RecordingLog log;
    auto store = engine::SqliteSettingsStore::open(dir.path() / "settings.db", log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getString("Design1"), kept);
}

// The line of a bridge made to fail: the shipped solution of Level5 with its last stroke undone.
TEST(PlayCommandTest, AFailedBridgeReportsItsFirstBreakAndTheHighestLoad) {
    TempDir dir;
    std::ifstream in(testing_support::shippedAssets() / "Solutions/Level5.json");
    nlohmann::json solution = nlohmann::json::parse(in);
    solution["strokes"].push_back({{"kind", "Undo"}});
    const auto file = dir.path() / "undone.json";
    std::ofstream(file) << solution.dump();
    Outcome r = run({"play", "5", "--solution", file.string(), "--seconds", "6"}, dir);
    ASSERT_EQ(r.code, 1) << r.err;
    const nlohmann::json line = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(line.is_object()) << r.out;
    EXPECT_EQ(line["elements"], solution["strokes"].size() - 2) << "one stroke fewer";
    EXPECT_GT(line["max_load"].get<double>(), 1.0);
    EXPECT_GE(line["max_load"].get<double>(), line["peak_load"].get<double>());
    const nlohmann::json& first = line["first_break"];
    ASSERT_TRUE(first.is_object()) << r.out;
    EXPECT_GT(first["seconds"].get<double>(), 0.0);
    ASSERT_TRUE(first["at"].is_array() && first["at"].size() == 2) << r.out;
    EXPECT_TRUE(first["element"].is_string() && !first["element"].get<std::string>().empty());
    EXPECT_EQ(line["failure"], "fell") << "the deck gave way under the vehicle";
}

TEST(CommandLineTest, BadOptionsExitWith2OnEveryCommand) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--log-level", "loud"},
        {"play", "1", "--log-level", "loud"},
        {"screenshot", "1", "--out", "x.png", "--bogus"},
        {"--headless", "--seconds", "abc"},
        {"--headless", "extra"},
        // A NaN passed every range check and ran 0 s; hexadecimal read as a number.
        {"--headless", "--seconds", "NaN"},
        {"--headless", "--seconds", "0x10"},
        {"play", "1", "--seconds", "nan"},
        {"play", "1", "--vehicle", "0x1"},
        {"play", "1", "--runs", "0x10"},
        {"play", "1", "--seed", "-1"},
        // Beyond 64 bits a seed wrapped round; an empty solution quietly meant no bridge.
        {"play", "1", "--seed", "18446744073709551616"},
        {"play", "1", "--seed", "99999999999999999999999"},
        {"play", "1", "--solution", ""},
        {"screenshot", "1", "--out", "x.png", "--solution", ""},
        {"screenshot", "1", "--out", ""},
        {"screenshot", "1", "--out", "x.png", "--seconds", "inf"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(run(args, dir).code, 2);
    }
    // An empty folder name quietly meant the player's own data folder.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--data-dir", "", "--headless"},
          std::vector<std::string>{"play", "1", "--data-dir", ""},
          std::vector<std::string>{"screenshot", "1", "--out", "x.png", "--data-dir", ""}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Outcome r = run(args, nullptr);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("--data-dir: expected a folder"), std::string::npos) << r.err;
    }
    EXPECT_EQ(run({"play", "1", "--seconds", "0", "--seed", "18446744073709551615"}, dir).code, 1)
        << "the largest seed is read";
    // A pipe without a reader held the run forever at its end; a socket is no file either.
    const std::string fifo = (dir.path() / "fifo.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"screenshot", "1", "--out", fifo},
          std::vector<std::string>{"play", "1", "--seconds", "0", "--screenshot", fifo}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Outcome r = run(args, dir);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("a pipe or a socket, not a file"), std::string::npos) << r.err;
    }
    EXPECT_EQ(run({"--headless", "--seconds", "0.05"}, dir).code, 0) << "decimals still read";
    EXPECT_EQ(run({"--headless", "--seconds", "1e-1"}, dir).code, 0);
}

TEST(CommandLineTest, EveryCommandHasHelp) {
    TempDir dir;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--help"}, "--headless"},
        {{"play", "--help"}, "--screenshot"},
        {{"screenshot", "--help"}, "--size"},
    };
    // Each help text is recognised by one option it has to mention. It must arrive on stdout with
    // status 0, so help printed as an error would fail.
    for (const auto& [args, mentions] : cases) {
        Outcome r = run(args, dir);
        EXPECT_EQ(r.code, 0) << args[0];
        EXPECT_NE(r.out.find(mentions), std::string::npos) << r.out;
    }
}

TEST(CommandLineTest, LanguageIsTakenOnEveryCommandAndAnUnknownNameIsRefusedWithTheList) {
    TempDir dir;
    const std::string out = (dir.path() / "x.png").string();
    const std::vector<std::vector<std::string>> commands = {
        {"--headless", "--seconds", "0"},
        {"play", "1", "--seconds", "0"},
        {"screenshot", "1", "--out", out, "--size", "64x36", "--seconds", "0"},
    };
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args[0]);
        // The same commands are meant to be valid without this option, which leaves the unknown
        // name as the reason for status 2. args is the loop's own copy, so commands stays
        // unchanged.
        args.insert(args.end(), {"--language", "Klingon"});
        Outcome r = run(args, dir);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("unknown language \"Klingon\""), std::string::npos) << r.err;
        // The list is sampled by two neighbouring names and one other, not compared whole; a
        // language listed between English and Estonian would break this check.
        EXPECT_NE(r.err.find("English, Estonian"), std::string::npos) << "the names are listed";
        EXPECT_NE(r.err.find("ChineseSimplified"), std::string::npos);
    }
    Outcome r = run({"--headless", "--seconds", "0", "--language", "Russian"}, dir);
    EXPECT_EQ(r.code, 0) << r.err;
    r = run({"screenshot", "1", "--out", out, "--size", "64x36", "--seconds", "0", "--language",
             "ChineseSimplified"},
            dir);
    EXPECT_EQ(r.code, 0) << r.err;
}

// The consent window placed in a scene of its own, clicked from the command line: the links
// are reported, not opened, and the answer reaches the store.
TEST(ScreenshotCommandTest, ClickedLinksArePrintedAsOpenLinesAndTheAnswerIsStored) {
    TempDir dir;
    const std::filesystem::path assets = dir.path() / "assets";
    // A copy, because the test adds a scene and writes its own Services.json, and the shipped
    // assets serve the other tests too.
    std::filesystem::copy(testing_support::shippedAssets(), assets,
                          std::filesystem::copy_options::recursive);
    // Menu has no components: PrivacyPolicy only needs an object there to switch on once the
    // question is answered. menuObject names it by its path from the root object, "UI
    // camera/Menu".
    dir.write("assets/Scenes/Consent test.json", R"({"objects": [
      {"name": "UI camera", "position": [100, 100, -10], "components": [
        {"type": "Camera", "depth": 1}, {"type": "UIInput"}], "children": [
        {"name": "Menu", "position": [0, 0, 10]},
        {"template": "Prefabs/UI/Consent", "position": [0, 0, 10],
         "components": [{"type": "PrivacyPolicy", "menuObject": "UI camera/Menu"}]}]}]})");
    dir.write("assets/Services.json", R"({"privacyPolicyUrl": "https://own.example/p",
                                          "partnersPolicyUrl": "https://partners.example/p"})");
    const auto shot = dir.path() / "consent.png";
    // Both links are clicked before Agree, because answering hides the window and its buttons with
    // it.
    Outcome r = run({"screenshot", "Consent test", "--click", "Partners policy button", "--click",
                     "Privacy policy button", "--click", "Agree button", "--seconds", "0", "--out",
                     shot.string()},
                    dir, assets);
    ASSERT_EQ(r.code, 0) << r.err;
    // The whole output is compared, so the open lines must follow the click order, partners first,
    // and no other line may reach stdout.
    EXPECT_EQ(r.out, "open https://partners.example/p\nopen https://own.example/p\nWrote " +
                         shot.string() + " (1280x720, scene \"Consent test\")\n");
    engine::RecordingLog log;
    auto store = engine::SqliteSettingsStore::open(dir.path() / "settings.db", log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getString("PrivacyPolicy"), "True");
}

// The editor's press and release lines are debug lines: quiet by default, shown with --verbose
// (or --log-level debug) on any command; a fresh store's missing vehicle choice is no error.
TEST(CommandLineTest, DebugLinesShowOnlyWithVerboseAndAFreshStoreLogsNoError) {
    const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
        {{}, false},
        {{"--verbose"}, true},
        {{"--log-level", "debug"}, true},
    };
    for (const auto& [extra, shown] : cases) {
        SCOPED_TRACE(testing::PrintToString(extra));
        // A new directory for each case keeps the store fresh, so a choice saved by one run can't
        // hide a missing-vehicle message from the next.
        TempDir dir;
        // The solution gives the editor strokes to draw, which is where press and release lines
        // come from; without it their absence in the quiet case would prove little.
        std::vector<std::string> args = {"play", "1", "--solution", solutionFile()};
        args.insert(args.end(), extra.begin(), extra.end());
        Outcome r = run(args, dir);
        EXPECT_EQ(r.code, 0) << r.err;
        // Comparing presence with shown makes one line serve both ways: the text is required with
        // a debug option and forbidden without one.
        EXPECT_EQ(r.err.find("mDown") != std::string::npos, shown) << r.err;
        EXPECT_EQ(r.err.find("mUp") != std::string::npos, shown) << r.err;
        EXPECT_EQ(r.err.find("Vehicle0"), std::string::npos) << r.err;
    }
    TempDir dir;
    EXPECT_EQ(run({"--headless", "--seconds", "0", "--verbose"}, dir).code, 0);
}

// validate on a copy of the shipped assets cut to three levels: one good, one with a broken
// scene, one with a broken solution. Each broken one is named with its file and place, and
// the others are still checked.
TEST(ValidateCommandTest, ReportsBrokenLevelsByFileAndPlaceAndChecksTheRest) {
    TempDir dir;
    TempDir assets;
    const std::filesystem::path shipped = testing_support::shippedAssets();
    std::filesystem::copy(shipped, assets.path(), std::filesystem::copy_options::recursive);
    for (const char* folder : {"Levels", "Scenes", "Solutions"}) {
        for (const auto& e : std::filesystem::directory_iterator(assets.path() / folder)) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("Level") && name != "Level1.json" && name != "Level2.json" &&
                name != "Level5.json") {
                std::filesystem::remove(e.path());
            }
        }
    }
    // Level2 as an old scene file, broken.
    std::filesystem::remove(assets.path() / "Levels/Level2.json");
    assets.write("Scenes/Level2.json", R"({"objects": [{"name": "Scripts", "position": "up"}]})");
    assets.write("Solutions/Level5.json", R"({"strokes": [{"kind": "Rail", "from": [0]}]})");
    assets.write("Services.json", R"({"privacyPolicyUrl": "https://tarrowby.example/p.html",
                                      "partnersPolicyUrl": "https://tarrowby.example/q.html"})");

    Outcome r = run({"validate"}, dir, assets.path());
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    std::vector<std::string> rows;
    for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) {
        rows.push_back(r.out.substr(at, end - at));
    }
    // Heading, three levels, the placeholder policy addresses (a warning only), summary.
    ASSERT_EQ(rows.size(), 7u) << r.out;
    EXPECT_NE(rows[4].find("warning: Services.json: privacyPolicyUrl"), std::string::npos);
    EXPECT_NE(rows[5].find("warning: Services.json: partnersPolicyUrl"), std::string::npos);
    EXPECT_NE(rows[1].find("held (fell)"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[1].find("FAILED"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("Level2.json"), std::string::npos) << rows[2];
    EXPECT_NE(rows[2].find("/objects/0/position"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find("Level5.json"), std::string::npos) << rows[3];
    EXPECT_NE(rows[3].find("/strokes/0/from"), std::string::npos) << rows[3];
    EXPECT_EQ(rows[6], "validate: 3 levels, 2 failed a check: Level2, Level5");

    // One level alone, and the good one holds: exit 0.
    r = run({"validate", "--level", "1"}, dir, assets.path());
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("validate: 1 level, every check held"), std::string::npos) << r.out;

    // A release refuses the placeholders (and this cut campaign's gap) though the level holds.
    r = run({"validate", "--level", "1", "--release"}, dir, assets.path());
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("validate: release: Services.json: privacyPolicyUrl"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("there is no Level3.json"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("every release check held"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("validate: 1 level, every check held"), std::string::npos) << r.out;
}

// --version: the one number of the build, and nothing else happens.
TEST(CommandLineTest, VersionPrintsTheBuildsVersionAndExits) {
    Outcome r = run({"--version"}, nullptr);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "quillmarsh " + std::string(play::gameVersion()) + "\n");
}

// Addresses on reserved example and test domains are placeholders: validate names each one.
TEST(Validate, PlaceholderAddressesAreWarnedOfAndRealOnesAreNot) {
    engine::ServiceSettings real;
    real.privacyPolicyUrl = "https://tarrowby.com/privacy.html";
    real.partnersPolicyUrl = "https://tarrowby.com/partners.html";
    EXPECT_TRUE(play::placeholderWarnings(real).empty());
    struct Case {
        std::string engine::ServiceSettings::*field;
        const char* value;
        const char* key;
    };
    const Case cases[] = {
        {&engine::ServiceSettings::privacyPolicyUrl, "https://tarrowby.example/p.html",
         "privacyPolicyUrl"},
        {&engine::ServiceSettings::partnersPolicyUrl, "https://www.EXAMPLE.com/x",
         "partnersPolicyUrl"},
        {&engine::ServiceSettings::storeWebPage, "http://user@shop.test:8080/apps", "storeWebPage"},
        {&engine::ServiceSettings::twitterShareHost, "share.invalid", "twitterShareHost"},
    };
    for (const Case& c : cases) {
        engine::ServiceSettings s = real;
        s.*c.field = c.value;
        const std::vector<std::string> lines = play::placeholderWarnings(s);
        ASSERT_EQ(lines.size(), 1u) << c.value;
        EXPECT_NE(lines[0].find(c.key), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.value), std::string::npos) << lines[0];
    }
    // Not a placeholder: a name that merely contains the word.
    engine::ServiceSettings near = real;
    near.privacyPolicyUrl = "https://example-games.com/privacy";
    EXPECT_TRUE(play::placeholderWarnings(near).empty());
}

// A vehicle whose template cannot be built is bad input: the game stands Vehicle1 in for a
// player, and a run reported under the asked vehicle would tell of a run never made. A level
// that does not exist is bad input too, named as such rather than by its missing solution.
TEST(ValidateCommandTest, AnUnbuildableVehicleOrAMissingLevelExits2NamingIt) {
    TempDir dir;
    TempDir assets;
    std::filesystem::copy(testing_support::shippedAssets(), assets.path(),
                          std::filesystem::copy_options::recursive);
    assets.write("Prefabs/Vehicles/Vehicle3.json", "");
    Outcome r = run({"play", "13", "--vehicle", "3", "--seconds", "1"}, dir, assets.path());
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "") << "no outcome line for a run that was not the asked one";
    EXPECT_NE(r.err.find("\"Prefabs/Vehicles/Vehicle3\" cannot be loaded"), std::string::npos)
        << r.err;
    r = run({"validate", "--level", "13", "--seconds", "1"}, dir, assets.path());
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("Prefabs/Vehicles/Vehicle3"), std::string::npos) << r.out;
    EXPECT_EQ(run({"play", "1", "--vehicle", "1", "--seconds", "0.1"}, dir, assets.path()).code, 1)
        << "a vehicle that builds still runs";

    r = run({"validate", "--level", "31"}, dir);
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("there is no level 31"), std::string::npos) << r.out;
}

// Clicks that lead through the house ads play the same however fast the machine runs them,
// drawn or not: every headless command keeps the ads on game time, so the skip's video (a load
// of at most 0.4 s, then 5 s) has played out and the next level opened (its ads manager
// initialising the ads again) within 6.5 s of game time. On the wall clock a fast headless run
// was over before the video had loaded. A click on "Next button" after the finish loads the
// next level, whose loading takes the bridge's hinges away; that is no break.
TEST(PlayCommandTest, ClicksThroughAdsRunOnGameTimeAndOnlyBreaksCountAsBroken) {
    TempDir dir;
    Outcome r = run({"play", "1", "--click", "Skip button", "--seconds", "5"}, dir);
    EXPECT_EQ(r.code, 1) << r.err;
    size_t inits = 0;
    for (size_t at = 0; (at = r.err.find("ads: initialised", at)) != std::string::npos; ++at) {
        ++inits;
    }
    EXPECT_EQ(inits, 2u) << "Level1's and then Level2's\n" << r.err;

    TempDir other;
    r = run({"play", "1", "--solution", solutionFile(), "--click", "Next button", "--seconds", "1"},
            other);
    const nlohmann::json next = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(next.is_object()) << r.out << r.err;
    EXPECT_TRUE(next["completed"].get<bool>()) << next;
    EXPECT_EQ(next["joints_broken"], 0) << next;
    EXPECT_TRUE(next["first_break"].is_null()) << next;
}

// The other orders validate draws a solution in: the same strokes, each starting on a big pivot
// or on an end of one drawn before, the reverse as near reversed as that allows.
TEST(Validate, OtherDrawingOrdersAreOnesAPlayerCouldDraw) {
    auto stroke = [](const char* kind, engine::Vec2 from, engine::Vec2 to) {
        return play::Stroke{kind, from, to, {}};
    };
    // Level3's shape with a longer chain: a rope from a high pivot, a deck built from the left.
    const std::vector<play::Stroke> strokes = {
        stroke("Rail", {0, 0}, {4, 0}), stroke("Rope", {0, 4}, {4, 0}),
        stroke("Rail", {4, 0}, {8, 0}), stroke("Prop", {8, 0}, {8, 3}),
        stroke("Rail", {8, 3}, {12, 0})};
    const std::vector<engine::Vec2> pivots = {{0, 0}, {0, 4}, {12, 0}};
    auto key = [](const play::Stroke& s) {
        return s.kind + std::to_string(s.from.x) + std::to_string(s.from.y) +
               std::to_string(s.to.x) + std::to_string(s.to.y);
    };
    for (const std::vector<engine::Vec2>& known : {pivots, std::vector<engine::Vec2>{}}) {
        SCOPED_TRACE(known.empty() ? "pivots taken from the solution's order" : "scene pivots");
        const std::vector<play::DrawingOrder> orders = play::drawingOrders(strokes, known);
        ASSERT_EQ(orders.size(), size_t(1 + play::kShuffledOrders));
        EXPECT_EQ(orders[0].name, "reversed");
        EXPECT_EQ(orders[3].name, "shuffle 3");
        bool anyMoved = false;
        for (const play::DrawingOrder& o : orders) {
            SCOPED_TRACE(o.name);
            std::vector<std::string> drawn, wanted;
            std::vector<engine::Vec2> points = known.empty() ? pivots : known;
            for (const play::Stroke& s : o.strokes) {
                const bool starts = std::any_of(points.begin(), points.end(), [&](engine::Vec2 p) {
                    return p.x == s.from.x && p.y == s.from.y;
                });
                EXPECT_TRUE(starts) << key(s) << " starts on nothing drawn yet";
                points.push_back(s.from);
                points.push_back(s.to);
                drawn.push_back(key(s));
            }
            for (const play::Stroke& s : strokes) {
                wanted.push_back(key(s));
            }
            anyMoved = anyMoved || drawn != wanted;
            std::sort(drawn.begin(), drawn.end());
            std::sort(wanted.begin(), wanted.end());
            EXPECT_EQ(drawn, wanted) << "the same strokes, each once";
        }
        EXPECT_TRUE(anyMoved);
        // Reversed: the rope first (its pivot exists), then the deck back from where it can.
        ASSERT_EQ(orders[0].strokes.size(), strokes.size());
        EXPECT_EQ(key(orders[0].strokes[0]), key(strokes[1]));
        EXPECT_EQ(key(orders[0].strokes[1]), key(strokes[2]));
    }
}

// A leave-one-out run draws the rest as a player could: a stroke whose near end is gone is
// drawn from its far end, and one left with no reachable end at all makes the rest "not
// drawable" rather than a pass.
TEST(Validate, PlayerOrderTurnsStrokesRoundAndSaysWhenNoneCanBeDrawn) {
    auto stroke = [](engine::Vec2 from, engine::Vec2 to) {
        return play::Stroke{"Rail", from, to, {}};
    };
    const std::vector<engine::Vec2> pivots = {{0, 0}, {12, 0}};
    // (4,0)-(8,0) is reachable only once (8,0)-(12,0) has been drawn, from the right.
    const auto order = play::playerOrder({stroke({4, 0}, {8, 0}), stroke({12, 0}, {8, 0})}, pivots);
    ASSERT_TRUE(order);
    ASSERT_EQ(order->size(), 2u);
    EXPECT_EQ((*order)[0].from.x, 12);
    EXPECT_EQ((*order)[1].from.x, 8) << "turned round: drawn from its reachable end";
    EXPECT_EQ((*order)[1].to.x, 4);
    EXPECT_FALSE(play::playerOrder({stroke({4, 0}, {8, 0})}, pivots)) << "floats in the gap";
}

// validate's campaign checks on Level5 alone, each broken on purpose in a copy of the assets: a
// naive design that crosses, a second solution cheaper than the par, an allowance with no room,
// and a vehicle that cannot finish but is not named too heavy.
TEST(ValidateCommandTest, CampaignChecksFailWhereTheLevelDoes) {
    TempDir dir;
    TempDir assets;
    std::filesystem::copy(testing_support::shippedAssets(), assets.path(),
                          std::filesystem::copy_options::recursive);
    std::ifstream in(assets.path() / "Solutions/Level5.json");
    nlohmann::json par = nlohmann::json::parse(in);
    par.erase("tooHeavy");
    const std::string parText = par.dump();
    // The par itself in the catalogue crosses; a second answer of one element is below par.
    // (Drawn back it is reported, not yet failed.)
    assets.write("Solutions/Naive/Level5.json",
                 R"({"designs": [{"name": "the par", "strokes": )" + par["strokes"].dump() +
                     R"(}], "drawnBack": [{"name": "the par back", "strokes": )" +
                     par["strokes"].dump() + "}]}");
    nlohmann::json cheap = par;
    cheap["strokes"] = nlohmann::json::array({par["strokes"][0]});
    assets.write("Solutions/Level5-b.json", cheap.dump());
    // The bus cannot build: named too heavy it is not asked to finish.
    nlohmann::json heavy = par;
    heavy["tooHeavy"] = {2, 3, 4};
    assets.write("Solutions/Level5.json", heavy.dump());
    Outcome r = run({"validate", "--level", "5", "--jobs", "2"}, dir, assets.path());
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("crossed by the par"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("drawn back, not yet failing: crossed by the par back"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("below par"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(too heavy: 2, 3, 4)"), std::string::npos) << r.out;

    // An allowance of exactly the par leaves no room.
    std::ifstream descIn(assets.path() / "Levels/Level5.json");
    nlohmann::json desc = nlohmann::json::parse(descIn);
    desc["allowances"] = {{"rails", 0}, {"props", 0}, {"ropes", 0}};
    for (const nlohmann::json& st : par["strokes"]) {
        const std::string kind = st["kind"];
        const char* slot = kind == "Rail" ? "rails" : kind == "Prop" ? "props" : "ropes";
        desc["allowances"][slot] = desc["allowances"][slot].get<int>() + 1;
    }
    assets.write("Levels/Level5.json", desc.dump());
    assets.write("Solutions/Level5.json", parText);
    r = run({"validate", "--level", "5"}, dir, assets.path());
    EXPECT_NE(r.out.find("FAILED " + std::to_string(par["strokes"].size()) + " "),
              std::string::npos)
        << r.out;

    // A broken catalogue names its file and place.
    assets.write("Solutions/Naive/Level5.json", R"({"designs": [{"name": 3}]})");
    r = run({"validate", "--level", "5"}, dir, assets.path());
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("Naive/Level5.json"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/designs/0"), std::string::npos) << r.out;
}

// --density plays the same designs however the work is split over workers, and its random
// designs are ones a player could draw within the level's allowance.
TEST(ValidateCommandTest, DensityIsTheSameDesignsOnAnyNumberOfWorkers) {
    TempDir dir;
    const Outcome one =
        run({"validate", "--density", "30", "--level", "1", "--seed", "7", "--jobs", "1"}, dir);
    const Outcome four =
        run({"validate", "--density", "30", "--level", "1", "--seed", "7", "--jobs", "4"}, dir);
    EXPECT_EQ(one.code, 0) << one.out << one.err;
    EXPECT_EQ(one.out, four.out);
    EXPECT_NE(one.out.find("Level1   30"), std::string::npos) << one.out;

    play::LevelLayout layout;
    layout.pivots = {{0, 0}, {8, 0}, {4, -3}};
    layout.allowances = {{ElementKind::Rail, 2}, {ElementKind::Prop, 1}};
    const play::SampleSpace space = play::sampleSpace(testing_support::shippedAssets(), layout);
    for (uint64_t seed = 0; seed < 300; ++seed) {
        const std::vector<play::Stroke> d = play::randomDesign(space, seed);
        EXPECT_EQ(play::randomDesign(space, seed).size(), d.size());
        std::vector<engine::Vec2> points = layout.pivots;
        int rails = 0, props = 0;
        for (const play::Stroke& s : d) {
            (s.kind == "Rail" ? rails : props) += 1;
            EXPECT_TRUE(
                std::any_of(points.begin(), points.end(),
                            [&](engine::Vec2 p) { return p.x == s.from.x && p.y == s.from.y; }))
                << "seed " << seed << ": a stroke from nothing drawn";
            EXPECT_LE(std::max(std::abs(s.to.x - s.from.x), std::abs(s.to.y - s.from.y)), 4.0f);
            points.push_back(s.to);
        }
        EXPECT_GE(d.size(), 1u);
        EXPECT_LE(rails, 2);
        EXPECT_LE(props, 1);
    }
}

// `level encode`, `decode` and `play`, and `play FILE` with a description: a shipped level's
// code plays its shipped solution to the same run as the level itself; a bad code or file is
// refused (exit 2) saying why.
TEST(LevelCommandTest, EncodeDecodeAndPlayAShippedLevelAndRefuseBadInput) {
    const std::filesystem::path shipped = testing_support::shippedAssets();
    const std::string desc = (shipped / "Levels/Level3.json").string();
    const std::string solution = (shipped / "Solutions/Level3.json").string();
    TempDir dir;
    Outcome level = run({"play", "3", "--solution", solution}, dir);
    ASSERT_EQ(level.code, 0) << level.err;
    const std::string hash = nlohmann::json::parse(level.out)["hash"];

    Outcome file = run({"play", desc, "--solution", solution}, dir);
    ASSERT_EQ(file.code, 0) << file.err;
    EXPECT_EQ(nlohmann::json::parse(file.out)["hash"], hash);

    Outcome code = run({"level", "encode", desc, "--solution", solution}, nullptr);
    ASSERT_EQ(code.code, 0) << code.err;
    const std::string text = code.out.substr(0, code.out.find('\n'));
    Outcome decoded = run({"level", "decode", text}, nullptr);
    ASSERT_EQ(decoded.code, 0) << decoded.err;
    std::ifstream in(desc);
    EXPECT_EQ(nlohmann::json::parse(decoded.out), nlohmann::json::parse(in));
    // The bridge stays hidden until asked for.
    EXPECT_EQ(decoded.out.find("strokes"), std::string::npos);
    EXPECT_NE(run({"level", "decode", text, "--bridge"}, nullptr).out.find("strokes"),
              std::string::npos);

    Outcome played = run({"level", "play", text, "--bridge"}, dir);
    ASSERT_EQ(played.code, 0) << played.err;
    EXPECT_EQ(nlohmann::json::parse(played.out)["hash"], hash);
    EXPECT_EQ(nlohmann::json::parse(played.out)["level"], "Shared level");

    TempDir bad;
    bad.write("level.json", R"({"format": 1, "backdrop": "meadow"})");
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"level", "decode", "AAAA"}, "level code: too short"},
        {{"level", "play", text.substr(0, 40)}, "level code: its checksum does not match"},
        {{"level", "encode", (bad.path() / "level.json").string()}, "/allowances: missing"},
        {{"play", (bad.path() / "level.json").string()}, "/allowances: missing"},
        {{"level", "encode", (bad.path() / "none.json").string()}, "none.json: cannot be read"},
    };
    for (const auto& [args, says] : refused) {
        SCOPED_TRACE(testing::PrintToString(args));
        Outcome r = run(args, nullptr);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
