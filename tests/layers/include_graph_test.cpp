// The layer rules hold for the whole source tree: every #include under src/ goes along an edge
// that src/layers.txt allows. Small made-up trees show that a wrong include is caught.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "include_graph.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an exception, so a missing file
// shows up in the checks made on the parsed result.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Indents each entry and puts it on its own line, so a failure message lists the offending
// includes below its heading. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "  " + l + "\n";
    return out;
}

const fs::path kSource = fs::path(WEIGHIN_SOURCE_DIR) / "src";

// One scan of the real tree feeds both the printed edges and the checks. The steps before it make
// sure the table itself is usable.
TEST(Layers, EveryIncludeOfTheSourceTreeIsAnAllowedEdge) {
    const layers::Table table = layers::parseTable(readFile(kSource / "layers.txt"));
    // Stops the test here, because with no layers the folder loop below would check nothing.
    ASSERT_FALSE(table.layers.empty());
    // A folder that the table names but the tree lacks fails here, so a renamed or removed folder
    // needs its table entry changed too.
    for (const auto& layer : table.layers)
        for (const auto& folder : layer.folders) EXPECT_TRUE(fs::is_directory(kSource / folder)) << folder;

    const layers::Graph graph = layers::scan(kSource, table);
    // Printed on passing runs as well. The extra true argument asks for edges between folders
    // instead of between layers.
    std::cout << "Layer edges found (includes per edge):\n" << layers::describe(layers::edges(graph), table)
              << "Folder edges found:\n" << layers::describe(layers::edges(graph, true), table, true);
    // An empty graph has no violations either, so this lower bound keeps a scan of the wrong place
    // from passing.
    EXPECT_GT(graph.includes.size(), 100u) << "the scan found almost no includes: wrong source root?";
    // Problems are kept apart from violations: a quoted include that is found nowhere, for
    // example, counts as a problem and not as a forbidden edge.
    EXPECT_TRUE(graph.problems.empty()) << joined(graph.problems);
    const auto wrong = layers::violations(graph, table);
    EXPECT_TRUE(wrong.empty()) << "includes the layer table does not allow:\n" << joined(wrong);
}

// The headers of the libraries behind the device interfaces.
const std::vector<std::string> kDeviceLibraries = {"SDL", "epoxy/", "GL/", "curl/", "btBullet", "Bullet",
                                                   "LinearMath/", "sqlite3"};

// Checks the real tree first, then a small tree with known offenders, which shows that an empty
// result means more than a search that finds nothing.
TEST(Layers, OnlyTheBackendsIncludeDeviceLibraries) {
    const auto found = layers::libraryIncludesOutside(kSource, kDeviceLibraries, "backends");
    EXPECT_TRUE(found.empty()) << "device libraries included outside src/backends/:\n" << joined(found);

    testsupport::TempFolder tree("weighin-layers-libraries");
    fs::create_directories(tree.path() / "app");
    fs::create_directories(tree.path() / "backends" / "sdl");
    std::ofstream(tree.path() / "app" / "play.cpp") << "#include <vector>\n#include <SDL.h>\n  # include <epoxy/gl.h>\n";
    std::ofstream(tree.path() / "backends" / "sdl" / "window.cpp") << "#include <SDL.h>\n";
    // The whole list is compared, so paths relative to the root, line numbers and order all count.
    // window.cpp has the same SDL include but stays out because it lies under backends.
    EXPECT_EQ(layers::libraryIncludesOutside(tree.path(), kDeviceLibraries, "backends"),
              (std::vector<std::string>{"app/play.cpp:2: <SDL.h>", "app/play.cpp:3: <epoxy/gl.h>"}));
}

// A line with "->" gives a layer, its folders and the layers it may use, which must stand above
// it. A line with "=>" allows one direction between two folders of the same layer: one may include
// two, but not the reverse.
const char* kTable = R"(# a made-up table
base:   base            ->
core:   core            -> base
parts:  one two         -> base
top:    top             -> parts core base
one    => two
)";

// One file added to the made-up tree, with the forbidden edges and the number of problems it
// should cause. A case that leaves out the number expects none.
struct TreeCase {
    const char* name;
    const char* file;
    const char* text;
    std::vector<std::string> violations;  // as "from -> to"
    int problems = 0;
};

TEST(Layers, WrongIncludesInAMadeUpTreeAreFound) {
    const layers::Table table = layers::parseTable(kTable);
    const std::vector<TreeCase> cases = {
        {"down is allowed", "top/a.cpp", "#include \"one/x.h\"\n#include \"core/x.h\"\n#include \"base/x.h\"\n", {}},
        {"a listed folder edge", "one/a.cpp", "#include \"two/x.h\"\n#include \"one/x.h\"\n", {}},
        {"a folder edge not listed", "two/a.cpp", "#include \"one/x.h\"\n", {"folder two => one"}},
        {"up is not", "base/a.h", "#include \"core/x.h\"\n", {"base -> core"}},
        {"sideways is not", "two/a.h", "#include \"core/x.h\"\n", {"parts -> core"}},
        {"brackets count", "one/a.cpp", "#include <top/x.h>\n", {"parts -> top"}},
        {"relative paths count", "one/a.cpp", "#include \"../core/x.h\"\n", {"parts -> core"}},
        {"spaces around the hash", "core/a.cpp", "  #  include \"two/x.h\"\n", {"core -> parts"}},
        {"libraries and comments do not", "base/a.cpp", "#include <vector>\n// #include \"top/x.h\"\n", {}},
        {"a folder in no layer", "stray/a.cpp", "#include \"base/x.h\"\n", {}, 1},
        {"a quoted include found nowhere", "base/a.cpp", "#include \"nowhere.h\"\n", {}, 1},
        {"a folder outside the table", "base/a.cpp", "#include \"stray/x.h\"\n", {}, 1},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh tree, so the file written for one case cannot add includes to the
        // next.
        testsupport::TempFolder tree("weighin-layers");
        // Each folder of the table gets a header, so the includes in the cases resolve. The stray
        // folder gets none.
        for (const char* folder : {"base", "core", "one", "two", "top"}) {
            fs::create_directories(tree.path() / folder);
            std::ofstream(tree.path() / folder / "x.h") << "#pragma once\n";
        }
        // Needed for stray/a.cpp, whose folder the loop above did not make; for the other cases
        // the folder already exists.
        fs::create_directories((tree.path() / c.file).parent_path());
        std::ofstream(tree.path() / c.file) << c.text;

        const layers::Graph graph = layers::scan(tree.path(), table);
        std::vector<std::string> found;
        // Layers are tested first and folders only when the layers pass. For two/a.cpp including
        // one/x.h, parts to parts is allowed, but two to one is not listed, so the entry is
        // "folder two => one".
        for (const auto& i : graph.includes) {
            if (!table.allows(i.fromLayer, i.toLayer))
                found.push_back(i.fromLayer + " -> " + i.toLayer);
            else if (!table.allowsFolders(i.fromFolder, i.toFolder))
                found.push_back("folder " + i.fromFolder + " => " + i.toFolder);
        }
        EXPECT_EQ(found, c.violations);
        // Only the number is compared here, since the loop above builds its own short wording for
        // each edge.
        EXPECT_EQ(layers::violations(graph, table).size(), c.violations.size());
        EXPECT_EQ(static_cast<int>(graph.problems.size()), c.problems) << joined(graph.problems);
    }
}

TEST(Layers, AMalformedTableIsRefused) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"no arrow", "base: base\n"},
        {"uses a layer not above it", "base: base -> top\ntop: top ->\n"},
        {"uses an unknown layer", "base: base -> nothing\n"},
        {"a folder in two layers", "base: base ->\ncore: base -> base\n"},
        {"a folder edge out of its layer", "base: base ->\ncore: core -> base\ncore => base\n"},
        {"a folder edge of an unknown folder", "base: base ->\nstray => base\n"},
        {"a folder edge to itself", "parts: one two ->\none => one\n"},
        {"a folder's edges twice", "parts: one two ->\none => two\none => two\n"},
    };
    // Each text must be refused with a runtime_error. EXPECT lets the loop go on, so one run names
    // every case that was accepted.
    for (const auto& [name, text] : cases) EXPECT_THROW(layers::parseTable(text), std::runtime_error) << name;

    const layers::Table table = layers::parseTable(kTable);
    ASSERT_EQ(table.layers.size(), 4u);
    // The lookup goes by folder name, not layer name: two is a folder of the layer parts.
    EXPECT_EQ(table.layerOf("two")->name, "parts");
    EXPECT_TRUE(table.allows("top", "core"));
    EXPECT_FALSE(table.allows("core", "top"));
    EXPECT_EQ(table.layerOf("stray"), nullptr);
    EXPECT_TRUE(table.allowsFolders("one", "two"));
    EXPECT_FALSE(table.allowsFolders("two", "one"));
    // A folder may include itself without an entry; the table even refuses one that says so.
    EXPECT_TRUE(table.allowsFolders("core", "core"));
}

}  // namespace
