// The game's own retry of settings writes another program's lock held back: about once a
// second, with no save, scene change or quit to prompt it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/game_app.h"
#include "support/shipped_game.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace {

// The value under key in the file, as another program reads it, or "<none>".
std::string onDisk(sqlite3* db, const char* key) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    std::string out = "<none>";
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return out;
}

}  // namespace

TEST(StoreRetry, AWriteHeldBackByALockReachesTheFileWhileTheGameRuns) {
    testing_support::TempDir dir;
    GameOptions options = testing_support::shippedGameOptions(dir.path());
    auto app = GameApp::create(options);
    ASSERT_TRUE(app.ok());
    engine::Engine& eng = (*app)->engine();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "settings.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    eng.store().setInt("Levels", 7);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(onDisk(other, "Levels"), "<none>");

    // Frames only, for up to 3 s of the wall clock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (onDisk(other, "Levels") == "<none>" && std::chrono::steady_clock::now() < until) {
        eng.frame(engine::Engine::kFixedStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(onDisk(other, "Levels"), "7");
    sqlite3_close_v2(other);
}
