/*
 * Keeps settings in an ordered map and appends a record to a log for each recorded write. The
 * public setters change the map through put and then log through record, while the seed functions
 * stop after put. Raise, add, replace and move are built on those setters, so their results are
 * logged the same way. Batches work by snapshot: an exception restores the map and cuts the log
 * back to its earlier length.
 */
#include "platform/store/memory_store.h"

#include <cstddef>
#include <utility>

namespace engine {

bool MemorySettingsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int MemorySettingsStore::getInt(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    // get_if gives null for the other type, so a missing key and a mistyped value both end in the
    // fallback.
    const int* value = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return value ? *value : fallback;
}

std::string MemorySettingsStore::getString(std::string_view key, std::string_view fallback) const {
    const auto it = values_.find(key);
    const auto* value = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(fallback);
}

void MemorySettingsStore::setInt(std::string_view key, int value) {
    put(key, value);
    record(Write::Kind::Int, key, value, {});
}

void MemorySettingsStore::setString(std::string_view key, std::string_view value) {
    put(key, std::string(value));
    record(Write::Kind::String, key, 0, value);
}

void MemorySettingsStore::deleteKey(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
    }
    record(Write::Kind::Delete, key, 0, {});
}

// The pointer aims into the map, so use it before the key is written or erased.
const int* MemorySettingsStore::storedInt(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::get_if<int>(&it->second);
}

int MemorySettingsStore::raiseInt(std::string_view key, int value, int ceiling) {
    // With 12 stored, value 5 and ceiling 10, the 12 counts as nothing and 5 is stored. With 7
    // stored, 7 stays, yet setInt still logs a write.
    const int stored = raisedInt(storedInt(key), value, ceiling);
    setInt(key, stored);
    return stored;
}

int MemorySettingsStore::addInt(std::string_view key, int delta) {
    const int stored = addedInt(storedInt(key), delta);
    setInt(key, stored);
    return stored;
}

bool MemorySettingsStore::replaceString(std::string_view key,
                                        std::optional<std::string_view> expected,
                                        std::optional<std::string_view> value) {
    const auto it = values_.find(key);
    // An absent key matches only an absent expected; an expected empty string needs a stored empty
    // string. A stored int matches neither.
    const bool matches = it == values_.end() ? !expected
                                             : expected && std::get_if<std::string>(&it->second) &&
                                                   std::get<std::string>(it->second) == *expected;
    if (!matches) {
        return false;
    }
    if (value) {
        setString(key, *value);
    } else {
        deleteKey(key);
    }
    return true;
}

void MemorySettingsStore::moveKey(std::string_view from, std::string_view to) {
    const auto it = values_.find(from);
    // Moving a key onto itself must stop here, or the delete below would erase the value just set.
    if (it == values_.end() || from == to) {
        return;
    }
    const Value value = it->second;
    batch([&] {
        if (const int* number = std::get_if<int>(&value)) {
            setInt(to, *number);
        } else {
            setString(to, std::get<std::string>(value));
        }
        deleteKey(from);
    });
}

void MemorySettingsStore::batch(const std::function<void()>& writes) {
    // Each nesting level takes its own snapshot, so an inner batch whose exception is caught by
    // the outer callback undoes only its own writes.
    auto valuesBefore = values_;
    const size_t writesBefore = writes_.size();
    ++depth_;
    try {
        if (writes) {
            writes();
        }
    } catch (...) {
        --depth_;
        values_ = std::move(valuesBefore);
        writes_.erase(writes_.begin() + static_cast<std::ptrdiff_t>(writesBefore), writes_.end());
        throw;
    }
    if (--depth_ == 0) {
        ++batchesCommitted_;
    }
}

void MemorySettingsStore::seedInt(std::string_view key, int value) {
    put(key, value);
}

void MemorySettingsStore::seedString(std::string_view key, std::string_view value) {
    put(key, std::string(value));
}

void MemorySettingsStore::put(std::string_view key, Value value) {
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
}

void MemorySettingsStore::record(Write::Kind kind, std::string_view key, int intValue,
                                 std::string_view text) {
    // A rolled-back batch leaves no record, so the open batch is the next to commit.
    const int batch = depth_ > 0 ? batchesCommitted_ + 1 : 0;
    writes_.push_back({kind, std::string(key), intValue, std::string(text), batch});
}

}  // namespace engine
