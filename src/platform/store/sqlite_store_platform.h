#pragma once
// What the store does differently in a browser, where the page keeps the store's folder in its
// own storage: sqlite_store_desktop.cpp and sqlite_store_web.cpp, one of them built.

#include <string_view>

namespace engine::platform {

// The journal mode the store asks SQLite for.
std::string_view journalMode();
// Called after every write that reached the file.
void storeWritten();

}  // namespace engine::platform
