// Reading the layer table and the #include lines of a source tree.
#include "include_graph.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace layers {

namespace {

// Splits on any run of whitespace. Blank text gives an empty list, which is how a layer may have
// nothing after its arrow.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// "game/x.h" gives "game". A path without a slash comes back whole, so a file lying directly in
// the root is treated as if "x.h" were its folder.
std::string firstPart(const std::string& path) { return path.substr(0, path.find('/')); }

// The comparison is case-sensitive, and files with other endings are not scanned.
bool isSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp";
}

}  // namespace

// The pointer leads into the layers vector, so adding a layer can invalidate it. Keep it only
// while the table is unchanged.
const Layer* Table::layerOf(const std::string& folder) const {
    for (const Layer& l : layers)
        if (std::find(l.folders.begin(), l.folders.end(), folder) != l.folders.end()) return &l;
    return nullptr;
}

// Permission is not passed along: if a may use b and b may use c, a still needs c in its own list.
// An unknown layer may include only itself.
bool Table::allows(const std::string& from, const std::string& to) const {
    if (from == to) return true;
    for (const Layer& l : layers)
        if (l.name == from) return l.uses.count(to) > 0;
    return false;
}

// In a ruled layer, a folder without a line of its own may include no other folder. This doesn't
// check that both folders share a layer; violations() asks only when they do.
bool Table::allowsFolders(const std::string& fromFolder, const std::string& toFolder) const {
    if (fromFolder == toFolder) return true;
    const Layer* layer = layerOf(fromFolder);
    if (!layer || !ruledLayers.count(layer->name)) return true;
    const auto found = folderUses.find(fromFolder);
    return found != folderUses.end() && found->second.count(toFolder) > 0;
}

namespace {

// A "folder => folders" line: each target must be another folder of the same layer.
void addFolderEdges(Table& table, int number, const std::string& folder, const std::string& targets) {
    const std::string where = "layer table line " + std::to_string(number) + ": ";
    const Layer* layer = table.layerOf(folder);
    if (!layer) throw std::runtime_error(where + "folder " + folder + " is in no layer above this line");
    if (table.folderUses.count(folder)) throw std::runtime_error(where + "folder " + folder + " has its edges twice");
    // The entry is made even when no targets follow, so "ui =>" is a valid line that allows ui no
    // other folder of its layer.
    auto& uses = table.folderUses[folder];
    for (const std::string& to : words(targets)) {
        // Comparing pointers is enough, as each layer is one element of the table. An unknown
        // target gives null, which differs from the layer and is refused as well.
        if (to == folder || table.layerOf(to) != layer)
            throw std::runtime_error(where + folder + " => " + to + " is not an edge to another folder of " +
                                     layer->name);
        uses.insert(to);
    }
    // One such line puts the whole layer under the folder rules, including its folders that have
    // no line.
    table.ruledLayers.insert(layer->name);
}

}  // namespace

// A single pass from top to bottom. Each line is checked against the layers already read, so the
// order of lines matters and two layers can't each list the other.
Table parseTable(const std::string& text) {
    // For "game: rules items -> engine" the three groups give the layer game, the folders rules
    // and items, and the used layer engine. Names before the colon take lowercase letters and
    // underscores only.
    static const std::regex lineForm(R"(^\s*([a-z_]+):([^>]*)->(.*)$)");
    static const std::regex folderForm(R"(^\s*([a-z_]+)\s*=>(.*)$)");
    Table table;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const auto start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::smatch m;
        if (std::regex_match(line, m, folderForm)) {
            addFolderEdges(table, number, m[1].str(), m[2].str());
            continue;
        }
        if (!std::regex_match(line, m, lineForm))
            throw std::runtime_error("layer table line " + std::to_string(number) +
                                     " is not 'layer: folders -> layers' or 'folder => folders': " + line);
        Layer layer{m[1].str(), words(m[2].str()), {}};
        for (const std::string& used : words(m[3].str())) {
            // The layer being read is not in the table yet, so listing itself is refused too;
            // allows() grants that without an entry.
            const bool below = std::any_of(table.layers.begin(), table.layers.end(),
                                           [&](const Layer& l) { return l.name == used; });
            if (!below)
                throw std::runtime_error("layer table line " + std::to_string(number) + ": " + layer.name +
                                         " may include " + used + ", which is not a layer above this line");
            layer.uses.insert(used);
        }
        for (const std::string& folder : layer.folders)
            if (table.layerOf(folder))
                throw std::runtime_error("layer table line " + std::to_string(number) + ": folder " + folder +
                                         " is already in a layer");
        table.layers.push_back(std::move(layer));
    }
    return table;
}

namespace {

// Every source file below the root, in a stable order.
std::vector<fs::path> sourceFiles(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
    // Directory iteration has no specified order; sorting keeps reports the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Calls `seen(line number, quoted, target)` for each #include line of the file.
template <typename Seen>
void forEachInclude(const fs::path& path, Seen seen) {
    // The pattern is anchored at the line's start, so an include behind // doesn't count. Lines
    // are read as text without preprocessing, so includes in each branch of an #if are counted.
    static const std::regex includeForm(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::ifstream in(path);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, includeForm)) continue;
        seen(number, m[1].str() == "\"", m[2].str());
    }
}

}  // namespace

// Each include ends in one of three ways: an entry in includes, a line in problems, or silence for
// a library header in angle brackets. Problems are collected rather than thrown, so one scan
// reports them all.
Graph scan(const fs::path& root, const Table& table) {
    Graph graph;
    for (const fs::path& path : sourceFiles(root)) {
        const std::string file = fs::relative(path, root).generic_string();
        const std::string fromFolder = firstPart(file);
        const Layer* from = table.layerOf(fromFolder);
        if (!from) {
            // A file that can't be placed gives one problem, and its includes are not read.
            graph.problems.push_back(file + ": the folder " + fromFolder + " is in no layer of the table");
            continue;
        }
        forEachInclude(path, [&](int number, bool quoted, const std::string& target) {
            // A quoted include is looked for next to the including file first, as the compiler does.
            std::string reached;
            if (quoted) {
                const fs::path beside = path.parent_path() / target;
                if (fs::exists(beside)) {
                    // Resolving removes ".." parts and follows links: "../game/x.h" in a file
                    // under ui becomes game/x.h. The root is resolved the same way so that the two
                    // paths can be compared, and a result starting with ".." lies outside it.
                    const fs::path resolved = fs::weakly_canonical(beside);
                    const std::string rel = fs::relative(resolved, fs::weakly_canonical(root)).generic_string();
                    if (rel.rfind("..", 0) == 0) {
                        graph.problems.push_back(file + ":" + std::to_string(number) + ": " + target +
                                                 " reaches outside the source tree");
                        return;
                    }
                    reached = rel;
                }
            }
            if (reached.empty()) {
                if (!table.layerOf(firstPart(target))) {
                    // A library's header (<vector>, <nlohmann/json.hpp>); a quoted one must be ours.
                    if (quoted)
                        graph.problems.push_back(file + ":" + std::to_string(number) + ": " + target +
                                                 " is neither next to the file nor in a layer's folder");
                    return;
                }
                // The target is taken as a path from the source root. Only its first part has been
                // checked, not that the file exists.
                reached = target;
            }
            const std::string toFolder = firstPart(reached);
            const Layer* to = table.layerOf(toFolder);
            // Only an include found beside its file can fail here, since the other path has
            // already looked its folder up.
            if (!to) {
                graph.problems.push_back(file + ":" + std::to_string(number) + ": " + target + " is in the folder " +
                                         toFolder + ", which is in no layer");
                return;
            }
            graph.includes.push_back({file, number, target, fromFolder, toFolder, from->name, to->name});
        });
    }
    return graph;
}

// Libraries match by prefix: "curl/" catches curl/curl.h, and "SDL" catches both SDL.h and
// SDL2/SDL.h. Quoted includes are checked as well, though the report always prints angle brackets.
// The break keeps an include that matches two prefixes to one line.
std::vector<std::string> libraryIncludesOutside(const fs::path& root, const std::vector<std::string>& libraries,
                                                const std::string& allowed) {
    std::vector<std::string> out;
    for (const fs::path& path : sourceFiles(root)) {
        const std::string file = fs::relative(path, root).generic_string();
        if (firstPart(file) == allowed) continue;
        forEachInclude(path, [&](int number, bool, const std::string& target) {
            for (const std::string& library : libraries)
                if (target.rfind(library, 0) == 0) {
                    out.push_back(file + ":" + std::to_string(number) + ": <" + target + ">");
                    break;
                }
        });
    }
    return out;
}

// The layer rule is tried first, and the folder rule only inside one layer, so an include is
// reported at most once.
std::vector<std::string> violations(const Graph& graph, const Table& table) {
    std::vector<std::string> out;
    for (const Include& i : graph.includes) {
        if (!table.allows(i.fromLayer, i.toLayer))
            out.push_back(i.file + ":" + std::to_string(i.line) + ": " + i.fromLayer + " -> " + i.toLayer + " (" +
                          i.target + ")");
        else if (i.fromLayer == i.toLayer && !table.allowsFolders(i.fromFolder, i.toFolder))
            out.push_back(i.file + ":" + std::to_string(i.line) + ": folder " + i.fromFolder + " => " + i.toFolder +
                          " (" + i.target + ")");
    }
    return out;
}

std::map<std::pair<std::string, std::string>, int> edges(const Graph& graph, bool byFolder) {
    std::map<std::pair<std::string, std::string>, int> out;
    for (const Include& i : graph.includes) {
        const std::string& a = byFolder ? i.fromFolder : i.fromLayer;
        const std::string& b = byFolder ? i.toFolder : i.toLayer;
        // Includes that stay within one layer or folder are left out. A new edge starts at 0, so
        // the first include makes it 1.
        if (a != b) ++out[{a, b}];
    }
    return out;
}

// Pass the same byFolder as was given to edges(), or the names won't match and each source reads
// "nothing". Sources run from the lowest layer up and targets from the highest down; three
// includes from game to engine print as "game -> engine (3)".
std::string describe(const std::map<std::pair<std::string, std::string>, int>& edges, const Table& table,
                     bool byFolder) {
    std::vector<std::string> order;
    for (const Layer& l : table.layers) {
        if (byFolder)
            order.insert(order.end(), l.folders.begin(), l.folders.end());
        else
            order.push_back(l.name);
    }
    std::ostringstream out;
    for (const std::string& from : order) {
        out << "  " << from << " ->";
        bool any = false;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const auto found = edges.find({from, *it});
            if (found == edges.end()) continue;
            out << " " << *it << " (" << found->second << ")";
            any = true;
        }
        if (!any) out << " nothing";
        out << "\n";
    }
    return out.str();
}

}  // namespace layers
