#pragma once
// `quillmarsh validate --release`: what a release must have besides levels that hold. Every
// check reads the resource root as the player gets it (the build's copy, or the installed one).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace play {

// The game's version, one number kept in CMakeLists.txt's project() ("0.1.0").
std::string_view gameVersion();

// The version of the newest released entry of a changelog in the CHANGELOG.md form: its first
// "## [X.Y.Z] - date" heading (the brackets optional) other than "Unreleased"; empty when none.
std::string changelogVersion(std::string_view text);

// One line per problem, each naming the file and the place, empty when a release may ship:
// - no address among the services' settings on a reserved placeholder domain (".example",
//   ".test", "localhost", …), and each policy that is a page of the game present in the
//   resources;
// - every row of Languages.csv with a text in every language column;
// - every level scene with a solution, and the levels numbered 1 to N without a gap;
// - every vehicle template with a button in the main menu, unlocked by progress a player can
//   reach (no more completed levels than there are levels);
// - the newest entry of CHANGELOG.md and the credits panel's version line naming version.
std::vector<std::string> releaseProblems(const std::filesystem::path& assets,
                                         std::string_view version);

}  // namespace play
