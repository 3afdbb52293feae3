/*
 * Finds the application's data folder from the environment and creates folders, optionally closed
 * to everyone but the owner. create_private_folder builds on create_folders, then checks the mode
 * itself, since a folder that already existed keeps its old one.
 */
#include "app/data_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "util/build_info.hpp"
#include "util/file_write.hpp"
#include "util/result.hpp"

namespace tes {

Result<std::filesystem::path> data_folder_path() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty or relative value counts as unset, and HOME is tried next.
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
  if (path.empty()) return {};
  if (::mkdir(path.c_str(), mode) == 0) return {};
  int err = errno;
  // The folder itself first; its parents only when they are missing.
  if (err == ENOENT && path.has_parent_path() && path.parent_path() != path) {
    TRY(create_folders(path.parent_path(), mode));
    if (::mkdir(path.c_str(), mode) == 0) return {};
    err = errno;
  }
  struct stat st{};
  // A folder already there is success whatever mkdir reported; `err` was saved because stat may
  // overwrite errno.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return fail(os_error_text(err));
}

Status create_private_folder(const std::filesystem::path& path) {
  TRY(create_folders(path, 0700));
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return fail(os_error_text(errno));
  if ((st.st_mode & 077) == 0) return {};
  // The mask clears only the group's and others' bits: 0755 becomes 0700.
  if (::chmod(path.c_str(), st.st_mode & 07700) != 0) return fail(os_error_text(errno));
  return {};
}

}  // namespace tes
