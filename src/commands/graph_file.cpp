/*
 * Writes a graph document as indented text to a path, making the missing folders first.
 */
#include "commands/graph_file.hpp"

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "records/graph_export.hpp"
#include "util/file_write.hpp"
#include "util/result.hpp"

namespace tes {

Status create_parent_folders(std::string_view path) {
  // The system's calls end a path at its first zero byte, so "a\0b/c" would otherwise name
  // something other than what was given.
  if (path.find('\0') != std::string_view::npos) return fail(os_error_text(EINVAL));
  const std::filesystem::path target(path);
  if (target.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return fail(os_error_text(ec));
  }
  return {};
}

Status write_graph_file(std::string_view path, const GraphExport& graph) {
  TRY(create_parent_folders(path));
  return write_file_atomic(std::filesystem::path(path), serialize_graph_export_pretty(graph));
}

}  // namespace tes
