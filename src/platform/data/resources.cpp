/*
 * Reads game data files below one root folder and reports a failure as an Error with a readable
 * message. A request goes from readText, which tries extensions, to readFile, then resolve and
 * check, and only then to readWholeFile, which opens the path. readWholeFile itself knows nothing
 * of the root, so the confinement lies wholly in check. The root is fixed in the constructor and
 * the other methods are const, so calls need no order.
 */
#include "platform/data/resources.h"

#include <fstream>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

Result<std::string> readWholeFile(const fs::path& path, const std::string& label) {
    // Opening a pipe without a writer waits for one for ever; no game file is a pipe.
    std::error_code ec;
    // status follows links, so a link to a pipe is caught too. A missing file throws nothing here
    // because of ec; it falls through to the failed open below.
    const fs::file_type type = fs::status(path, ec).type();
    if (type == fs::file_type::fifo || type == fs::file_type::socket) {
        return Error{label + ": a pipe or a socket, not a file; refused"};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Error{label + ": cannot be read"};
    }
    // In pieces up to the limit: a device or a pipe has no size to look at first.
    std::string text;
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof chunk);
        const auto got = size_t(in.gcount());
        // text never grows past the limit, so the subtraction cannot wrap. With 64 KB pieces, 512
        // full ones reach exactly 32 MB and are accepted; one byte more is refused before it is
        // appended.
        if (got > kMaxDataFileBytes - text.size()) {
            return Error{label + ": larger than " + std::to_string(kMaxDataFileBytes >> 20) +
                         " MB, far more than any game file holds; refused"};
        }
        text.append(chunk, got);
    }
    // Reaching the end of the file also stops the loop by setting the fail bit, so only the bad
    // bit tells a real read error.
    if (in.bad()) {
        return Error{label + ": cannot be read"};
    }
    return text;
}

Resources::Resources(fs::path root) {
    std::error_code ec;
    fs::path canon = fs::weakly_canonical(root, ec);
    // check compares root_ piece by piece with a canonical path, so root_ has to be canonical as
    // well. The weak form accepts a root that does not exist yet.
    root_ = ec ? root.lexically_normal() : canon;
}

std::string Resources::check(std::string_view rel) const {
    if (rel.empty()) {
        return "empty resource path";
    }
    if (rel.find('\0') != std::string_view::npos || rel.find('\\') != std::string_view::npos) {
        return "resource path \"" + std::string(rel) + "\" contains a forbidden character";
    }
    fs::path p(rel);
    if (p.is_absolute() || rel.front() == '/' || p.has_root_name()) {
        return "resource path \"" + std::string(rel) +
               "\" is absolute; it must be relative to the resource root";
    }
    for (const auto& part : p) {
        if (part == "..") {
            return "resource path \"" + std::string(rel) + "\" leaves the resource root";
        }
    }
    // Links inside the root could still point out of it.
    std::error_code ec;
    fs::path full = fs::weakly_canonical(root_ / p, ec);
    if (ec) {
        return "resource path \"" + std::string(rel) + "\" cannot be resolved: " + ec.message();
    }
    // Whole path components are compared, not characters: with root /data/game, the path
    // /data/game2/a does not match, though its text starts the same. A missing file passes, since
    // weakly_canonical accepts a tail that does not exist.
    auto [rootEnd, fullIt] = std::mismatch(root_.begin(), root_.end(), full.begin(), full.end());
    if (rootEnd != root_.end()) {
        return "resource path \"" + std::string(rel) + "\" leaves the resource root";
    }
    return {};
}

Result<fs::path> Resources::resolve(std::string_view rel) const {
    if (std::string err = check(rel); !err.empty()) {
        return Error{err};
    }
    return root_ / fs::path(rel);
}

Result<std::string> Resources::readFile(std::string_view rel) const {
    auto path = resolve(rel);
    if (!path) {
        return path.error();
    }
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) {
        return Error{std::string(rel) + ": no such resource file"};
    }
    return readWholeFile(*path, std::string(rel));
}

Result<std::string> Resources::readText(std::string_view name) const {
    for (const char* ext : {".csv", ".txt"}) {
        std::string rel = std::string(name) + ext;
        // Leaving the loop lets the check of the bare name below word the error, without an
        // extension the caller never wrote.
        if (!check(rel).empty()) {
            break;
        }
        std::error_code ec;
        if (fs::is_regular_file(root_ / rel, ec)) {
            return readFile(rel);
        }
    }
    if (std::string err = check(name); !err.empty()) {
        return Error{err};
    }
    return Error{std::string(name) + ": no such text resource (.csv or .txt)"};
}

std::string Resources::scenePath(std::string_view sceneName) {
    return "Scenes/" + std::string(sceneName) + ".json";
}

std::string Resources::templatePath(std::string_view templateName) {
    return std::string(templateName) + ".json";
}

}  // namespace engine
