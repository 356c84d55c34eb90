#include <emscripten.h>

#include "platform/store/sqlite_store_platform.h"

namespace engine::platform {

// In a browser the store's folder is copied to the page's storage after every write: with a
// rollback journal the database file is whole after each commit, and one page is the only
// writer, so WAL would only add a file to copy.
std::string_view journalMode() {
    return "delete";
}

// The page copies the folder to its persistent storage (web/pre.js), so progress outlives the
// tab.
void storeWritten() {
    EM_ASM({
        if (Module.qmStoreWritten)
            Module.qmStoreWritten();
    });
}

}  // namespace engine::platform
