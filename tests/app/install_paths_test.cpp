// Where the executable finds its resources: beside it in a build, under its prefix installed.

#include "app/install_paths.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

TEST(ResourceRoot, BesideTheExecutableInABuildUnderItsPrefixWhenInstalled) {
    testing_support::TempDir dir;
    const fs::path build = dir.path() / "build";
    const fs::path games = dir.path() / "root/usr/games";
    fs::create_directories(build / "assets");
    fs::create_directories(games);
    fs::create_directories(dir.path() / "root/usr/share/games/quillmarsh");

    EXPECT_EQ(resourceRoot(build), build / "assets");
    EXPECT_EQ(resourceRoot(games), dir.path() / "root/usr/share/games/quillmarsh");
    // A build's own folder wins over an installed tree around it.
    fs::create_directories(games / "assets");
    EXPECT_EQ(resourceRoot(games), games / "assets");
    // Neither: the build's place, which the errors of loading then name.
    const fs::path bare = dir.path() / "bare/bin";
    fs::create_directories(bare);
    EXPECT_EQ(resourceRoot(bare), bare / "assets");
}
