#pragma once
// The settings store on disk: one SQLite file, read through an in-memory copy
// so the main thread never waits on the disk for a read. A damaged or foreign
// file is moved aside and replaced by an empty store rather than stopping the
// game. Use from one thread.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace engine {

class SqliteSettingsStore : public SettingsStore {
  public:
    // Opens or creates the store at file, creating its folders. The log must outlive the
    // store. A good store that cannot be written (a read-only folder) is read, logged, and its
    // writes then last for this run only. Null only when no database can be read or made at
    // that path at all (logged).
    static std::unique_ptr<SqliteSettingsStore> open(const std::filesystem::path& file, Log& log);

    // Closes the file; every write that returned is already on disk.
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    // The database file, as given to open().
    const std::filesystem::path& path() const;
    // The database file.
    std::string location() const override { return path().string(); }

    // Reads come from the copy loaded at open; no disk access.
    bool hasKey(std::string_view key) const override;
    // The int under key, or fallback when absent or stored as text.
    int getInt(std::string_view key, int fallback = 0) const override;
    // The text under key, or fallback when absent or stored as an int.
    std::string getString(std::string_view key, std::string_view fallback = {}) const override;
    // Writes go to disk first; a failed write is logged and kept for this run only.
    void setInt(std::string_view key, int value) override;
    // As setInt, for text; the value may hold any bytes.
    void setString(std::string_view key, std::string_view value) override;
    // Removes the key from memory and disk; absent keys are ignored.
    void deleteKey(std::string_view key) override;
    // Shared writes: decided in SQL on the row as the file holds it, then the copy in memory
    // takes the result. Read-only or failed, they decide on the copy in memory.
    int raiseInt(std::string_view key, int value, int ceiling = INT_MAX) override;
    int addInt(std::string_view key, int delta) override;
    bool replaceString(std::string_view key, std::optional<std::string_view> expected,
                       std::optional<std::string_view> value) override;
    // One transaction around writes. If writes throws, its changes are undone here and on
    // disk and the exception goes on to the caller; a failed commit is logged instead.
    void batch(const std::function<void()>& writes) override;

  private:
    struct Impl;
    explicit SqliteSettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
