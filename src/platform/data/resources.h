#pragma once
// The resource root: every scene, template, table and image is read through
// here by a path relative to it. A path that would leave the root is refused.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace engine {

// The most a scene, template, table or solution file may hold. The largest shipped one holds
// well under 1 MB; this keeps a mistaken path (a device, a huge file) from filling memory.
inline constexpr size_t kMaxDataFileBytes = size_t(32) << 20;

// The whole file at path; an error "label: cannot be read" when it cannot be read, and one
// naming the limit when it holds more than kMaxDataFileBytes.
Result<std::string> readWholeFile(const std::filesystem::path& path, const std::string& label);

class Resources {
  public:
    explicit Resources(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    // Empty when rel is a relative path that stays inside the root; otherwise why not.
    std::string check(std::string_view rel) const;
    // The file for a relative path, or an error naming the path.
    Result<std::filesystem::path> resolve(std::string_view rel) const;
    // The whole file at a relative path.
    Result<std::string> readFile(std::string_view rel) const;
    // A text resource by name without extension ("Languages" reads Languages.csv or .txt).
    Result<std::string> readText(std::string_view name) const;
    // The file of a scene: "Scenes/" + name + ".json".
    static std::string scenePath(std::string_view sceneName);
    // The file of a template: path + ".json".
    static std::string templatePath(std::string_view templateName);

  private:
    std::filesystem::path root_;
};

}  // namespace engine
