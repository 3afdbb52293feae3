#include "app/data_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "shell_core/build_info.hpp"
#include "util/file_write.hpp"

namespace tes {

Result<std::filesystem::path> data_folder_path() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return fail("unknown path");
  }
  return base / kAppIdentifier;
}

Status create_folders(const std::filesystem::path& path, unsigned mode) {
  std::filesystem::path partial;
  for (auto& part : path) {
    partial /= part;
    if (::mkdir(partial.c_str(), mode) == 0 || errno == EEXIST) {
      struct stat st{};
      if (::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      return fail(os_error_text(EEXIST));
    }
    return fail(os_error_text(errno));
  }
  return {};
}

}  // namespace tes
