// The folder include graph of src/: no folder reaches back to one that includes it, and the
// engine's core includes only itself. Folders are those of the layout: src/platform/<name>,
// src/<name> for the game and the command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

// "platform/physics2d/x.h" → "platform/physics2d"; "level/x.h" → "level"; "x.h" → "".
std::string folderOf(const std::string& path) {
    const size_t first = path.find('/');
    if (first == std::string::npos) {
        return "";
    }
    if (path.compare(0, first, "platform") == 0) {
        const size_t second = path.find('/', first + 1);
        return second == std::string::npos ? "platform" : path.substr(0, second);
    }
    return path.substr(0, first);
}

Graph includeGraph(const fs::path& src) {
    Graph graph;
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
            continue;
        }
        const std::string from = folderOf(fs::relative(entry.path(), src).generic_string());
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_search(line, m, include)) {
                const std::string to = folderOf(m[1].str());
                if (!to.empty() && to != from) {
                    graph[from].insert(to);
                }
            }
        }
    }
    return graph;
}

// One cycle as "a -> b -> a", or empty.
std::string findCycle(const Graph& graph) {
    std::map<std::string, int> state;  // 1 on the current path, 2 done
    std::vector<std::string> path;
    std::string cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& n) {
        state[n] = 1;
        path.push_back(n);
        if (auto it = graph.find(n); it != graph.end()) {
            for (const std::string& next : it->second) {
                if (state[next] == 1) {
                    for (auto p = std::find(path.begin(), path.end(), next); p != path.end(); ++p) {
                        cycle += *p + " -> ";
                    }
                    cycle += next;
                    return true;
                }
                if (state[next] == 0 && visit(next)) {
                    return true;
                }
            }
        }
        path.pop_back();
        state[n] = 2;
        return false;
    };
    for (const auto& [n, _] : graph) {
        if (state[n] == 0 && visit(n)) {
            break;
        }
    }
    return cycle;
}

}  // namespace

TEST(Layers, FolderIncludeGraphHasNoCycle) {
    const Graph graph = includeGraph(fs::path(QM_SOURCE_DIR) / "src");
    ASSERT_TRUE(graph.count("level")) << "the source tree was not found";
    EXPECT_EQ(findCycle(graph), "");

    // The check itself sees a cycle when there is one.
    Graph looped = graph;
    looped["platform/core"].insert("level");
    EXPECT_NE(findCycle(looped), "");
}

TEST(Layers, CoreIncludesOnlyCore) {
    const Graph graph = includeGraph(fs::path(QM_SOURCE_DIR) / "src");
    const auto it = graph.find("platform/core");
    const std::set<std::string> none;
    EXPECT_EQ(it == graph.end() ? none : it->second, none);
}

TEST(Layers, GameFoldersIncludeNoBackendHeader) {
    // The build refuses these too (the probes); this names the file that does it.
    const std::regex backend(
        R"(^\s*#\s*include\s*[<"](box2d/|SDL|sqlite3|bt[A-Z]|bullet/|Bullet|LinearMath/))");
    for (const char* folder : {"level", "constructions", "editor", "menus", "services", "app"}) {
        const fs::path dir = fs::path(QM_SOURCE_DIR) / "src" / folder;
        if (!fs::exists(dir)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            std::ifstream in(entry.path());
            std::string line;
            int n = 0;
            while (std::getline(in, line)) {
                ++n;
                EXPECT_FALSE(std::regex_search(line, backend))
                    << entry.path().string() << ":" << n << ": " << line;
            }
        }
    }
}
