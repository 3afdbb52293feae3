#pragma once
// Writing a graph document to its file.
#include <filesystem>
#include <string_view>

#include "records/graph_export.hpp"
#include "util/result.hpp"

namespace tes {

// Creates the folder part of a file path and every missing folder above it (none for a bare
// file name); the error is the operating system's text.
Status create_parent_folders(std::string_view path);

// Creates the path's missing folders, then replaces the file with the document's indented
// text (no line break at the end) through a temporary file, flushed and renamed over it, so
// a failed write leaves the previous file whole. Errors are the operating system's text.
Status write_graph_file(std::string_view path, const GraphExport& graph);

}  // namespace tes
