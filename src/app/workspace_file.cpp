#include "app/workspace_file.hpp"

#include "util/file_read.hpp"
#include "util/file_write.hpp"

namespace tes {

Result<std::string> read_text_file(const std::filesystem::path& path) {
  auto text = read_file_contents(path.string());
  if (!text) return fail(os_error_text(text.error()));
  return std::move(*text);
}

}  // namespace tes
