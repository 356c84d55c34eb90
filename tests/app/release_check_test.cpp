// The release check (validate --release) on a small resource root that passes, each test case
// breaking one thing a release must have.

#include "app/release_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_game.h"

using testing_support::TempDir;

namespace {

// The changelog heading and the credits text in writeGood spell this number out by hand, so
// changing it here alone makes the good root fail.
constexpr const char* kVersion = "1.2.3";

// Vehicle 1 asks for one completed level in every menu, and secondPass sets what vehicle 2 asks
// for. The shown text is pasted into the JSON unescaped, so a quote or backslash in it would break
// the scene.
std::string menu(int secondPass, const std::string& shown) {
    return R"({"objects": [{"name": "UI", "children": [
      {"name": "Vehicle 1 button", "components": [
        {"type": "VehicleButton", "vehicle": 1, "levelsPass": 1}]},
      {"name": "Vehicle 2 button", "components": [
        {"type": "VehicleButton", "vehicle": 2, "levelsPass": )" +
           std::to_string(secondPass) + R"(}]},
      {"name": "credits_version", "components": [{"type": "CanvasText", "text": ")" +
           shown + R"("}]}]}]})";
}

// Two levels with solutions, two vehicles within reach, every text in both languages, the
// policies as shipped pages, a changelog and credits at kVersion.
void writeGood(const TempDir& dir) {
    // Neither policy address is set here, yet the case that removes the partners page expects a
    // problem naming partnersPolicyUrl, so the pages written below are checked even without a
    // setting.
    dir.write("Services.json", R"({"storeHost": "play.google.com"})");
    dir.write("Policies/privacy.html", "<p>privacy</p>");
    dir.write("Policies/partners-privacy.html", "<p>partners</p>");
    dir.write("Languages.csv", "Key,English,German\nhello,Hello,Hallo\nbye,Bye,Tschüss\n");
    // A level and its solution share a file name across the two folders.
    for (const char* level : {"Level1.json", "Level2.json"}) {
        dir.write(std::string("Scenes/") + level, R"({"objects": []})");
        dir.write(std::string("Solutions/") + level, R"({"strokes": []})");
    }
    dir.write("Prefabs/Vehicles/Vehicle1.json", "{}");
    dir.write("Prefabs/Vehicles/Vehicle2.json", "{}");
    // Vehicle 2 asks for 2 levels and exactly 2 exist, the highest number that still passes; a
    // case below asks for 3 and fails.
    dir.write("Scenes/Main menu.json", menu(2, "Quillmarsh 1.2.3"));
    // The release sits between an unreleased section and an older version, so the check has to
    // pass over the first and stop before the second.
    dir.write("CHANGELOG.md",
              "# Changelog\n\n## [Unreleased]\n\n- soon\n\n## [1.2.3] - 2027-01-03\n\n- now\n\n"
              "## [1.2.0] - 2026-12-01\n\n- before\n");
}

}  // namespace

TEST(ReleaseCheck, EachMissingPieceIsNamedWithItsFile) {
    struct Case {
        const char* what;
        // Runs on a complete good root and must cause exactly one problem, so a change with side
        // effects has to keep the rest consistent.
        std::function<void(const TempDir&)> breakIt;
        std::vector<std::string> said;  // in the one problem expected
    };
    namespace fs = std::filesystem;
    const std::vector<Case> cases = {
        {"a placeholder policy address",
         [](const TempDir& d) {
             d.write("Services.json", R"({"privacyPolicyUrl": "https://tarrowby.example/p"})");
         },
         {"Services.json", "privacyPolicyUrl", "tarrowby.example"}},
        {"a share host on localhost",
         [](const TempDir& d) { d.write("Services.json", R"({"twitterShareHost": "localhost"})"); },
         {"twitterShareHost", "localhost"}},
        {"a settings file that does not parse",
         [](const TempDir& d) { d.write("Services.json", "{"); },
         {"Services.json"}},
        {"a policy page the resources lack",
         [](const TempDir& d) { fs::remove(d.path() / "Policies/partners-privacy.html"); },
         {"partnersPolicyUrl", "Policies/partners-privacy.html"}},
        {"a text missing in one language",
         [](const TempDir& d) {
             // The trailing comma keeps the German column but leaves it empty, unlike the next
             // case, where the row ends before that column.
             d.write("Languages.csv", "Key,English,German\nhello,Hello,Hallo\nbye,Bye,\n");
         },
         {"Languages.csv", "line 3", "\"bye\"", "German"}},
        {"a row cut short",
         [](const TempDir& d) {
             d.write("Languages.csv", "Key,English,German\nhello,Hello\nbye,Bye,Tschüss\n");
         },
         {"line 2", "\"hello\"", "German"}},
        {"a level without a solution",
         [](const TempDir& d) { fs::remove(d.path() / "Solutions/Level2.json"); },
         {"Scenes/Level2.json", "no solution"}},
        {"a gap in the levels",
         [](const TempDir& d) {
             // The solution moves along with its level, otherwise Level3 would also be reported as
             // unsolved and the case would yield two problems.
             fs::rename(d.path() / "Scenes/Level2.json", d.path() / "Scenes/Level3.json");
             fs::rename(d.path() / "Solutions/Level2.json", d.path() / "Solutions/Level3.json");
         },
         {"Scenes/Level3.json", "no Level2.json"}},
        {"a vehicle that needs more levels than there are",
         [](const TempDir& d) { d.write("Scenes/Main menu.json", menu(3, "Quillmarsh 1.2.3")); },
         {"Vehicle2.json", "after 3 completed levels", "there are 2"}},
        {"a vehicle without a button",
         [](const TempDir& d) { d.write("Prefabs/Vehicles/Vehicle3.json", "{}"); },
         {"Vehicle3.json", "no button"}},
        {"a button without a vehicle",
         [](const TempDir& d) { fs::remove(d.path() / "Prefabs/Vehicles/Vehicle2.json"); },
         {"Main menu.json", "vehicle 2", "no template"}},
        {"a changelog behind the version",
         [](const TempDir& d) { d.write("CHANGELOG.md", "## [1.2.0] - 2026-12-01\n- before\n"); },
         {"CHANGELOG.md", "1.2.0", "1.2.3"}},
        {"no changelog",
         [](const TempDir& d) { fs::remove(d.path() / "CHANGELOG.md"); },
         {"CHANGELOG.md", "cannot be read"}},
        {"credits of another version",
         [](const TempDir& d) { d.write("Scenes/Main menu.json", menu(2, "Quillmarsh 1.2.0")); },
         {"Main menu.json", "\"Quillmarsh 1.2.0\"", "\"Quillmarsh 1.2.3\""}},
    };
    {
        // The untouched root must pass first: a problem of its own would show up in the cases
        // below and spoil their count of one.
        TempDir good;
        writeGood(good);
        const std::vector<std::string> none = play::releaseProblems(good.path(), kVersion);
        EXPECT_TRUE(none.empty()) << testing::PrintToString(none);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps one case's damage out of the next.
        TempDir dir;
        writeGood(dir);
        c.breakIt(dir);
        const std::vector<std::string> problems = play::releaseProblems(dir.path(), kVersion);
        // An assertion rather than an expectation, because the loop below reads problems[0]. A
        // failure here ends the whole test, so later cases do not run.
        ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
        for (const std::string& word : c.said) {
            // Each word is searched for on its own, so the message may be reworded or reordered as
            // long as it keeps them all.
            EXPECT_NE(problems[0].find(word), std::string::npos) << problems[0];
        }
    }
}

// What make test and the package check: the shipped resources are a release at this version.
TEST(ReleaseCheck, TheShippedResourcesAreAReleaseOfTheBuiltVersion) {
    // Uses the game's own version instead of kVersion, so raising that version without updating
    // the changelog and credits fails here.
    const std::vector<std::string> problems =
        play::releaseProblems(testing_support::shippedAssets(), play::gameVersion());
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

TEST(ReleaseCheck, TheChangelogsNewestReleaseIsItsFirstVersionHeading) {
    // Brackets, a date and a Windows line ending are all optional around the version, while a ###
    // heading or a ## in the middle of a line does not count.
    const std::pair<const char*, const char*> cases[] = {
        {"# Changelog\n\n## [Unreleased]\n- x\n## [2.0.1] - 2027-02-01\n## [2.0.0] - 2027-01-01\n",
         "2.0.1"},
        {"## 0.3.0 - 2027-01-01\r\n", "0.3.0"},
        {"## [0.4.0]\n", "0.4.0"},
        {"# Changelog\n### [9.9.9] not a release heading\nText ## [1.0.0]\n", ""},
        {"", ""},
    };
    for (const auto& [text, version] : cases) {
        EXPECT_EQ(play::changelogVersion(text), version) << text;
    }
}
