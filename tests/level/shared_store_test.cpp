// Two copies of the game on one data folder, each with its own connection to the one store
// file, as two windows (or two processes) have: what one completed is never lowered by the
// other, which read the store before it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "constructions/pool.h"
#include "level/global_vars.h"
#include "level/stars.h"
#include "platform/host/engine_host.h"
#include "platform/register_platform.h"
#include "platform/store/sqlite_store.h"
#include "register_game.h"
#include "services/player_services.h"
#include "shared/gui_events.h"
#include "shared/store_keys.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace {

// One copy of the game with a level open: its store was read when it started.
class Copy {
  public:
    Copy(const std::filesystem::path& file, int levelNumber) {
        store_ = engine::SqliteSettingsStore::open(file, log_);
        EXPECT_TRUE(store_);
        registerPlatformComponents(registry_);
        registerGameComponents(registry_);
        host_ = std::make_unique<engine::EngineHost>(
            registry_, testing_support::shippedAssets(),
            engine::EngineServices{log_, *store_, app_, audio_});
        open(levelNumber);
    }

    void open(int levelNumber) {
        const std::string scene = R"({"objects": [
          {"name": "Scripts", "components": [{"type": "GlobalVars"}, {"type": "Pool"},
            {"type": "Level", "levelNumber": )" +
                                  std::to_string(levelNumber) +
                                  R"(, "rails": 1}]},
          {"name": "Panel", "components": [{"type": "LevelStars"}]},
          {"name": "Window", "components": [{"type": "VoteManager", "cycle": 99}]}]})";
        ASSERT_TRUE(engine().loadSceneFromText(scene, "inline", "Level").ok());
        engine().frame(engine::Engine::kFixedStep);
    }

    // Completes the open level with a bridge of used elements (one rail left over), as the
    // finish does: the level-complete panel, then the game state's save.
    void complete(int used) {
        engine::GameObject* scripts = engine().world().find("Scripts");
        Pool* pool = scripts->getComponent<Pool>();
        for (int i = 0; i < used; ++i) {
            pool->constructions.push_back(engine().world().createObject("Rail").ref());
        }
        engine().events().broadcast(
            GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
        GlobalVars* vars = scripts->getComponent<GlobalVars>();
        vars->load();
        vars->save();
        stars = engine().world().find("Panel")->getComponent<LevelStars>()->stars();
    }

    engine::Engine& engine() { return host_->engine(); }
    engine::SettingsStore& store() { return *store_; }
    int stars = 0;

  private:
    engine::RecordingLog log_;
    std::unique_ptr<engine::SqliteSettingsStore> store_;
    engine::RecordingAppServices app_;
    engine::SilentAudio audio_;
    engine::Registry registry_;
    std::unique_ptr<engine::EngineHost> host_;
};

}  // namespace

TEST(SharedStore, ACopyOpenedEarlierLowersNeitherProgressNorStarsAndBothCompletionsCount) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "settings.db";
    {
        engine::RecordingLog log;
        auto store = engine::SqliteSettingsStore::open(file, log);
        ASSERT_TRUE(store);
        store->setInt(kProgressKey, 5);
        store->setInt(starsKey(6), 1);
    }
    Copy early(file, 6);  // left open on Level 6 since the store said 5
    Copy later(file, 6);
    later.complete(0);
    ASSERT_EQ(later.stars, 3);
    later.open(9);
    later.complete(0);
    early.complete(3);
    ASSERT_EQ(early.stars, 2);

    engine::RecordingLog log;
    auto store = engine::SqliteSettingsStore::open(file, log);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt(kProgressKey), 9);
    EXPECT_EQ(store->getInt(starsKey(6)), 3);
    EXPECT_EQ(store->getInt(starsKey(9)), 3);
    EXPECT_EQ(store->getInt(kFiveStarsCycleCountKey), 3) << "every completion counts";
    // The copy that wrote last sees what the store holds, not what it read at start.
    EXPECT_EQ(early.store().getInt(kProgressKey), 9);
    EXPECT_EQ(early.store().getInt(starsKey(6)), 3);
}
