/*
 * Reads a file whole and turns a failed read's error into text, so callers can pass it on as is.
 */
#include "app/workspace_file.hpp"

#include <filesystem>
#include <string>
#include <utility>

#include "util/file_read.hpp"
#include "util/file_write.hpp"
#include "util/result.hpp"

namespace tes {

Result<std::string> read_text_file(const std::filesystem::path& path) {
  auto text = read_file_contents(path.string());
  if (!text) return fail(os_error_text(text.error()));
  return std::move(*text);
}

}  // namespace tes
