/*
 * Gives each instance its own folder under the system's temporary directory and deletes it on
 * destruction.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("quillmarsh-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Process ids get reused, so a folder left by a killed run could hold stale files.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(std::string_view relative, std::string_view text) const {
    fs::path p = path_ / fs::path(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(text.data(), std::streamsize(text.size()));
    return p;
}

}  // namespace testing_support
