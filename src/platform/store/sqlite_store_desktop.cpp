#include "platform/store/sqlite_store_platform.h"

namespace engine::platform {

// Another copy of the game may read while one writes.
std::string_view journalMode() {
    return "wal";
}

// The file is the store; nothing more to do.
void storeWritten() {}

}  // namespace engine::platform
