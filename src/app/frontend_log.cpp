/*
 * Appends timed records to logs/frontend.log under the data folder, creating the folders first.
 * Each call opens, writes and closes the file itself, so nothing is held between calls. The first
 * step that fails ends the work and its error text is returned.
 */
#include "app/frontend_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/file_write.hpp"
#include "util/result.hpp"
#include "util/time.hpp"

namespace tes {

namespace {

// The folder and its missing parents; an existing folder is no failure, anything else at the
// path fails with the system's own text ("File exists").
Status create_folder_all(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  int err = errno;
  // Only a missing parent leads to the recursion, which stops at a path that has no parent or is
  // its own parent, such as "/".
  if (err == ENOENT && path.has_parent_path() && path.parent_path() != path) {
    TRY(create_folder_all(path.parent_path()));
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    err = errno;
  }
  struct stat info{};
  if (err == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
  return fail(os_error_text(err));
}

}  // namespace

std::string log_record(std::string_view time, std::string_view text) {
  std::string out;
  // The 4 covers "[", "]", the space and the newline.
  out.reserve(time.size() + text.size() + 4);
  out += '[';
  out += time;
  out += "] ";
  out += text;
  out += '\n';
  return out;
}

Status log_frontend_error(const std::filesystem::path& data_dir, std::string_view message) {
  const std::filesystem::path logs = data_dir / "logs";
  TRY(create_folder_all(logs));
  const std::string record = log_record(now_rfc3339(), message);
  // O_APPEND puts each write at the current end of the file, so earlier records are kept.
  int fd = ::open((logs / "frontend.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  std::string_view rest = record;
  Status result;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = fail(os_error_text(errno));
      break;
    }
    if (n == 0) {
      result = fail("failed to write whole buffer");
      break;
    }
    // A write may take only part of the record; the loop goes on with what is left.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
  return result;
}

}  // namespace tes
