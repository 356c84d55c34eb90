// A settings file from bytes: written where the game keeps its store and opened by the SQLite
// backend (a damaged one is moved aside and a fresh store made), then Level1 is played on it with
// its solution and completed. Nothing may crash, and the progress the file held under "Levels"
// never goes down.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/play.h"
#include "fuzz_rig.h"
#include "level/global_vars.h"
#include "platform/core/world.h"
#include "platform/store/sqlite_store.h"

namespace {

// The store the engine sees: each input's file in turn.
class CurrentStore final : public engine::SettingsStore {
  public:
    engine::SettingsStore* inner = nullptr;
    bool hasKey(std::string_view key) const override { return inner->hasKey(key); }
    int getInt(std::string_view key, int fallback) const override {
        return inner->getInt(key, fallback);
    }
    std::string getString(std::string_view key, std::string_view fallback) const override {
        return inner->getString(key, fallback);
    }
    void setInt(std::string_view key, int value) override { inner->setInt(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        inner->setString(key, value);
    }
    void deleteKey(std::string_view key) override { inner->deleteKey(key); }
    int raiseInt(std::string_view key, int value, int ceiling) override {
        return inner->raiseInt(key, value, ceiling);
    }
    int addInt(std::string_view key, int delta) override { return inner->addInt(key, delta); }
    bool replaceString(std::string_view key, std::optional<std::string_view> expected,
                       std::optional<std::string_view> value) override {
        return inner->replaceString(key, expected, value);
    }
    bool holdsOtherType(std::string_view key) const override { return inner->holdsOtherType(key); }
    void moveKey(std::string_view from, std::string_view to) override { inner->moveKey(from, to); }
    void flushPending() override { inner->flushPending(); }
    void batch(const std::function<void()>& writes) override { inner->batch(writes); }
    std::string location() const override { return inner->location(); }
};

struct FileRig {
    fuzzing::QuietLog log;
    CurrentStore store;
    engine::RecordingAppServices app;
    engine::SilentAudio audio;
    engine::Registry registry;
    std::unique_ptr<engine::EngineHost> host;
    std::filesystem::path dir;
    play::Solution solution;

    FileRig() {
        auto s = play::loadSolution(std::filesystem::path(QM_FUZZ_ASSET_DIR) / "Solutions" /
                                    "Level1.json");
        if (!s) {
            std::abort();
        }
        solution = *s;
        registerPlatformComponents(registry);
        registerGameComponents(registry);
        host = std::make_unique<engine::EngineHost>(registry, QM_FUZZ_ASSET_DIR,
                                                    engine::EngineServices{log, store, app, audio});
        dir = std::filesystem::temp_directory_path() /
              ("quillmarsh-fuzz-store-" + std::to_string(::getpid()));
    }
    ~FileRig() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FileRig rig;
    std::error_code ec;
    std::filesystem::remove_all(rig.dir, ec);
    std::filesystem::create_directories(rig.dir, ec);
    const std::filesystem::path file = rig.dir / "settings.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::unique_ptr<engine::SqliteSettingsStore> sqlite =
        engine::SqliteSettingsStore::open(file, rig.log);
    if (!sqlite) {
        return 0;  // logged; the game would run on a store in memory
    }
    rig.store.inner = sqlite.get();
    const std::optional<int> before = readStoredProgress(*sqlite);

    // Level1 played with its shipped solution, as `quillmarsh play` does: the finish saves.
    engine::Engine& eng = rig.host->engine();
    play::PlayOptions options;
    options.level = "1";
    options.solution = rig.solution;
    options.seconds = 15;
    (void)play::play(eng, options);
    const std::optional<int> after = readStoredProgress(*sqlite);
    if (before && (!after || *after < *before)) {
        std::abort();  // progress went down
    }
    (void)eng.loadSceneFromText(R"({"objects": []})", "empty", "Empty");
    eng.frame(engine::Engine::kFixedStep);
    rig.store.inner = nullptr;
    return 0;
}
