/*
 * Checks that Resources reads files below its root, refuses paths that would lead out of it, and
 * names the file when one is missing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/data/resources.h"
#include "support/temp_dir.h"

TEST(Resources, PathsStayInsideTheRoot) {
    testing_support::TempDir dir;
    dir.write("assets/Prefabs/A.json", "{}");
    dir.write("outside.txt", "secret");
    // The link lies inside the root but points above it, so up/outside.txt leaves the root without
    // containing any "..".
    std::filesystem::create_directory_symlink(dir.path(), dir.path() / "assets" / "up");
    engine::Resources res(dir.path() / "assets");
    EXPECT_TRUE(res.readFile("Prefabs/A.json").ok());
    EXPECT_TRUE(res.readFile("Prefabs/../Prefabs/A.json").ok() == false)
        << "no .. at all, even when it stays in";
    for (const char* bad :
         {"../outside.txt", "/etc/passwd", "up/outside.txt", "Prefabs\\..\\..\\outside.txt", ""}) {
        auto r = res.readFile(bad);
        EXPECT_FALSE(r.ok()) << bad;
    }
    auto missing = res.readFile("Prefabs/B.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("Prefabs/B.json"), std::string::npos);
}
