#pragma once
// A fresh folder per test, removed afterwards. Tests run in parallel processes, so the
// name carries the process id and a counter.

#include <filesystem>
#include <string_view>

namespace testing_support {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes text to a file below the folder, making folders on the way; returns its path.
    std::filesystem::path write(std::string_view relative, std::string_view text) const;

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
