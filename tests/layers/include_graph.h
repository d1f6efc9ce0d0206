// The include graph of a source tree against the layer table (src/layers.txt): which layer each
// #include goes from and to, and which of those edges the table does not allow.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace layers {

/// One line of the table: a layer, its folders under the source root, the layers it may include.
struct Layer {
    std::string name;
    std::vector<std::string> folders;
    std::set<std::string> uses;
};

/// The layers, lowest first, and the allowed edges between folders of one layer.
struct Table {
    std::vector<Layer> layers;
    /// "folder => folders" lines: the folders of its own layer each listed folder may include. A
    /// layer with any such line is ruled: an edge between two of its folders must be listed.
    std::map<std::string, std::set<std::string>> folderUses;
    std::set<std::string> ruledLayers;

    /// The layer that holds `folder`, or null.
    const Layer* layerOf(const std::string& folder) const;
    /// True when files of `from` may include files of `to` (a layer may always include itself).
    bool allows(const std::string& from, const std::string& to) const;
    /// True when an include from `fromFolder` to `toFolder` (both in one layer) is allowed: the
    /// same folder, a layer without folder rules, or an edge the table lists.
    bool allowsFolders(const std::string& fromFolder, const std::string& toFolder) const;
};

/// Reads the table's text. Throws std::runtime_error naming the line for a line that is neither
/// "layer: folders -> layers" nor "folder => folders", a layer that uses one not listed above it,
/// a folder named twice, or a folder edge that leaves its layer or names an unknown folder.
Table parseTable(const std::string& text);

/// One #include of a file under the source root that reaches a folder of the table.
struct Include {
    std::string file;    ///< the including file, relative to the source root
    int line = 0;
    std::string target;  ///< as written between the quotes or brackets
    std::string fromFolder, toFolder;
    std::string fromLayer, toLayer;
};

/// What a scan found: the includes between folders of the table, and what could not be placed.
struct Graph {
    std::vector<Include> includes;
    std::vector<std::string> problems;  ///< files in no layer, includes that resolve nowhere
};

/// Reads every .h/.hpp/.cpp file under `root`. An include counts when its first path part is a
/// folder of the table ("game/x.h", <game/x.h>) or when it is relative to the including file
/// ("x.h", "../game/x.h") and the file exists there.
Graph scan(const std::filesystem::path& root, const Table& table);

/// The includes whose edge the table does not allow, one line each ("file:line: a -> b ...").
std::vector<std::string> violations(const Graph& graph, const Table& table);

/// How many includes go along each edge between different layers (or folders, with `byFolder`).
std::map<std::pair<std::string, std::string>, int> edges(const Graph& graph, bool byFolder = false);

/// The includes of a device library's header (its path starts with one of `libraries`, as
/// "SDL" for <SDL.h> or "curl/") from a file outside the folder `allowed`, one line each
/// ("file:line: <header>"). Only the backends may see SDL, OpenGL, libcurl, Bullet or SQLite.
std::vector<std::string> libraryIncludesOutside(const std::filesystem::path& root,
                                                const std::vector<std::string>& libraries,
                                                const std::string& allowed);

/// The edges as a table for a person: one line per source, lowest layer first.
std::string describe(const std::map<std::pair<std::string, std::string>, int>& edges, const Table& table,
                     bool byFolder = false);

}  // namespace layers
