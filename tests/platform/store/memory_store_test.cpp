// The type rules the memory store shares with the SQLite store are checked against both in
// sqlite_store_test.cpp (SettingsContract); here is only the record tests rely on.
#include "platform/store/memory_store.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

namespace engine {
// Readable failures for the write record.
void PrintTo(const MemorySettingsStore::Write& w, std::ostream* os) {
    // The kind's number is the index, so the names must stand in the order of the enumerators, and
    // a new kind needs a name here or the lookup runs past the array.
    static const char* kinds[] = {"Int", "String", "Delete"};
    *os << "{" << kinds[static_cast<int>(w.kind)] << " '" << w.key << "' " << w.intValue << " '"
        << w.textValue << "' batch " << w.batch << "}";
}
}  // namespace engine

namespace {

using engine::MemorySettingsStore;
using Write = MemorySettingsStore::Write;
using Kind = Write::Kind;

// Batch 0 marks a write made outside any batch. The others are numbered from 1 by outermost batch,
// so the nested delete carries 1, and the next batch, after an unbatched write, is 2.
TEST(MemoryStore, RecordsEachWriteWithItsOutermostBatch) {
    MemorySettingsStore store;
    store.setInt("volume", 80);
    store.batch([&] {
        store.setString("name", "Ada");
        store.batch([&] { store.deleteKey("volume"); });
    });
    // Deleting a key that was never set is recorded all the same.
    store.deleteKey("never-set");
    store.batch([&] { store.setInt("level", 3); });

    const std::vector<Write> expected = {
        {Kind::Int, "volume", 80, "", 0},   {Kind::String, "name", 0, "Ada", 1},
        {Kind::Delete, "volume", 0, "", 1}, {Kind::Delete, "never-set", 0, "", 0},
        {Kind::Int, "level", 3, "", 2},
    };
    EXPECT_EQ(store.writes(), expected);
    EXPECT_EQ(store.batchesCommitted(), 2);
}

TEST(MemoryStore, RolledBackBatchLeavesNoRecordAndDoesNotUseUpANumber) {
    MemorySettingsStore store;
    store.batch([&] { store.setInt("a", 1); });
    // This would have been batch 2; since it throws, its number goes to the batch that sets "c"
    // below.
    EXPECT_THROW(store.batch([&] {
        store.setInt("a", 2);
        store.setInt("b", 2);
        throw std::runtime_error("abandoned");
    }),
                 std::runtime_error);
    EXPECT_EQ(store.batchesCommitted(), 1);
    store.batch([&] {
        store.setInt("c", 3);
        try {
            // The throw is caught inside the outer batch, so only "d" is undone: "c" is committed
            // and the count rises by one, not two.
            store.batch([&] {
                store.setInt("d", 4);
                throw std::runtime_error("inner abandoned");
            });
        } catch (const std::runtime_error&) {
        }
    });

    const std::vector<Write> expected = {{Kind::Int, "a", 1, "", 1}, {Kind::Int, "c", 3, "", 2}};
    EXPECT_EQ(store.writes(), expected);
    EXPECT_EQ(store.batchesCommitted(), 2);
    EXPECT_EQ(store.getInt("a"), 1);
    EXPECT_FALSE(store.hasKey("b"));
    EXPECT_FALSE(store.hasKey("d"));
}

TEST(MemoryStore, SeedingAndClearingTouchOnlyTheRecord) {
    MemorySettingsStore store;
    store.seedInt("volume", 5);
    store.seedString("name", "Ada");
    EXPECT_EQ(store.getInt("volume"), 5);
    EXPECT_EQ(store.getString("name"), "Ada");
    EXPECT_TRUE(store.writes().empty());

    store.batch([&] { store.setInt("volume", 6); });
    // Clearing drops the record but not the values or the count of committed batches, so the next
    // batch is 2, not 1.
    store.clearWrites();
    EXPECT_TRUE(store.writes().empty());
    EXPECT_EQ(store.getInt("volume"), 6);
    EXPECT_EQ(store.batchesCommitted(), 1);

    store.batch([&] { store.setString("name", "Bo"); });
    const std::vector<Write> expected = {{Kind::String, "name", 0, "Bo", 2}};
    EXPECT_EQ(store.writes(), expected) << "numbering goes on after a clear";
}

}  // namespace
