// The folder order of src/ (cmake/layers.txt, the table the build makes its include roots from):
// every file of src/ belongs to a row, and every include line keeps to the order. The build
// refuses an include against the order only in a file compiled with its folder's root; this
// also covers headers that no file of their own folder includes, and names the file and line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct LayerTable {
    std::vector<std::vector<std::string>> rows;  // bottom row first
    std::map<std::string, size_t> row;           // name → its row
    std::string error;                           // "<file>:<line>: …" when the table is faulty
};

LayerTable parseLayerTable(std::istream& in, const std::string& file) {
    LayerTable table;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> names;
        for (std::string name; words >> name;) {
            const std::string where = file + ":" + std::to_string(lineNo) + ": ";
            if (auto it = table.row.find(name); it != table.row.end()) {
                table.error = where + name + " is already in row " + std::to_string(it->second + 1);
                return table;
            }
            table.row[name] = table.rows.size();
            names.push_back(name);
        }
        if (!names.empty()) {
            table.rows.push_back(names);
        }
    }
    return table;
}

LayerTable readLayerTable() {
    std::ifstream in(QM_LAYER_TABLE);
    EXPECT_TRUE(in) << "cannot read " << QM_LAYER_TABLE;
    return parseLayerTable(in, QM_LAYER_TABLE);
}

// The table's name for a path relative to src/: the folder it lies in, or the file that stands
// alone (its path without the extension).
std::optional<std::string> layerOf(const LayerTable& table, const std::string& path) {
    const std::string stem = fs::path(path).replace_extension().generic_string();
    for (const auto& [name, _] : table.row) {
        if (path.compare(0, name.size() + 1, name + "/") == 0 || stem == name) {
            return name;
        }
    }
    return std::nullopt;
}

// Why `from` may not include `path`, or "" when it may. Paths that are no table name's (the
// standard library, a backend) are not this check's business.
std::string includeFault(const LayerTable& table, const std::string& from,
                         const std::string& path) {
    if (path.find("..") != std::string::npos) {
        return "a relative include goes around the include root";
    }
    const std::optional<std::string> to = layerOf(table, path);
    if (!to || *to == from) {
        return "";
    }
    const size_t mine = table.row.at(from);
    const size_t theirs = table.row.at(*to);
    if (theirs > mine) {
        return *to + " is in a higher row than " + from;
    }
    if (theirs == mine) {
        return *to + " is another folder of the row of " + from;
    }
    return "";
}

}  // namespace

TEST(Layers, EveryIncludeKeepsTheFolderOrder) {
    const LayerTable table = readLayerTable();
    ASSERT_EQ(table.error, "");
    const fs::path src = fs::path(QM_SOURCE_DIR) / "src";
    const std::regex include(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
            continue;
        }
        ++files;
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        const std::optional<std::string> from = layerOf(table, rel);
        if (!from) {
            ADD_FAILURE() << "src/" << rel << " is in no row of " << QM_LAYER_TABLE;
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        for (int n = 1; std::getline(in, line); ++n) {
            if (std::regex_search(line, m, include)) {
                const std::string fault = includeFault(table, *from, m[1].str());
                EXPECT_EQ(fault, "") << "src/" << rel << ":" << n << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 0) << "the source tree was not found";
}

TEST(Layers, CoreIsTheGroundFloor) {
    // Nothing may sit under the object model: it includes only itself.
    const LayerTable table = readLayerTable();
    ASSERT_FALSE(table.rows.empty());
    EXPECT_EQ(table.rows.front(), std::vector<std::string>{"platform/core"});
}

TEST(Layers, IncludeRuleOnAFixtureTable) {
    std::istringstream text(
        "# bottom\n"
        "low\n"
        "side_a side_b  # one row\n"
        "\n"
        "top/part top/alone_file\n");
    const LayerTable table = parseLayerTable(text, "t.txt");
    ASSERT_EQ(table.error, "");
    ASSERT_EQ(table.rows.size(), 3u);

    struct Case {
        const char* from;
        const char* path;
        bool refused;
    };
    for (const Case& c : {
             Case{"side_a", "low/x.h", false},            // down
             Case{"side_a", "side_a/y.h", false},         // own folder
             Case{"top/part", "top/alone_file.h", true},  // same row, a file of its own
             Case{"side_a", "side_b/y.h", true},          // same row
             Case{"low", "side_a/y.h", true},             // up
             Case{"low", "top/part/deep/z.h", true},      // up, below the folder's top
             Case{"side_a", "../side_b/y.h", true},       // around the root
             Case{"low", "vector", false},                // not a folder of src/
             Case{"low", "box2d/box2d.h", false},
         }) {
        EXPECT_EQ(includeFault(table, c.from, c.path) != "", c.refused)
            << c.from << " including " << c.path;
    }
}

TEST(Layers, ATableNamingAFolderTwiceIsRefusedWithItsLine) {
    std::istringstream text("low\nmid\n\nlow\n");
    EXPECT_EQ(parseLayerTable(text, "t.txt").error, "t.txt:4: low is already in row 1");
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
