// Atomic file replacement: temporary file in the same folder, fsync, rename.
#include "util/file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "util/random.hpp"
#include "util/scope_exit.hpp"

namespace tes {

std::string os_error_text(int error_number) {
  char buf[256];
  // GNU strerror_r answers a pointer to the text (not always into buf).
  const char* text = strerror_r(error_number, buf, sizeof buf);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

std::string os_error_text(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category())
    return os_error_text(error.value());
  return error.message();
}

namespace {

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode) {
  namespace fs = std::filesystem;
  // Replace what a symbolic link points at, not the link itself.
  fs::path target = path;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    fs::path resolved = fs::canonical(path, ec);
    if (!ec) target = resolved;
  }

  struct stat old_stat{};
  const bool replacing = ::stat(target.c_str(), &old_stat) == 0;
  if (replacing && S_ISDIR(old_stat.st_mode)) return fail(os_error_text(EISDIR));

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string temp_path =
      (folder / ("." + target.filename().string() + "." + random_hex_id().substr(0, 12) + ".tmp")).string();
  const mode_t create_mode = mode ? *mode : 0666;
  int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
  if (fd < 0) return fail(os_error_text(errno));
  // Until the rename, a failure closes the descriptor and removes the temporary file.
  ScopeExit remove_temp([&] { ::unlink(temp_path.c_str()); });
  ScopeExit close_fd([&] {
    if (fd >= 0) ::close(fd);
  });
  // Exact bits: a given mode regardless of the umask, else those of the file replaced.
  if (mode || replacing) {
    const mode_t bits = mode ? *mode : (old_stat.st_mode & 07777);
    if (::fchmod(fd, bits) != 0) return fail(os_error_text(errno));
  }
  TRY(write_all(fd, bytes));
  if (::fsync(fd) != 0) return fail(os_error_text(errno));
  if (::close(std::exchange(fd, -1)) != 0) return fail(os_error_text(errno));
  if (::rename(temp_path.c_str(), target.c_str()) != 0) return fail(os_error_text(errno));
  remove_temp.release();

  // Make the rename itself durable; a folder that cannot be synced is no failure.
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

}  // namespace tes
