// Atomic file replacement: temporary file in the same folder, fsync, rename.
#include "util/file_write.hpp"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "util/random.hpp"
#include "util/result.hpp"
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

// The temporary files that writes of this process have open now.
std::mutex writing_mutex;
std::set<std::string> writing;

constexpr std::size_t kTempTagSize = 12;

std::string temp_name_prefix(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

// ".{name}.{12 lower-case hex digits}.tmp": the only names write_file_atomic makes.
bool is_temp_name_of(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return false;
  std::string_view tag = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  return tag.size() == kTempTagSize &&
         std::all_of(tag.begin(), tag.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What a write replaces: the file a symbolic link points at, not the link itself.
std::filesystem::path write_target(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    fs::path resolved = fs::canonical(path, ec);
    if (!ec) return resolved;
  }
  return path;
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  return folder.empty() ? "." : folder;
}

void remove_leftovers_beside(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  const std::string prefix = temp_name_prefix(target);
  const fs::path folder = folder_of(target);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  std::lock_guard lock(writing_mutex);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    if (!is_temp_name_of(name, prefix)) continue;
    const std::string full = (folder / name).string();
    struct stat st{};
    if (writing.contains(full) || ::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    ::unlink(full.c_str());
  }
}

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

void remove_leftover_temp_files(const std::filesystem::path& path) { remove_leftovers_beside(write_target(path)); }

Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode) {
  const std::filesystem::path target = write_target(path);
  // What an earlier write stopped midway (the process killed) left beside the file goes first.
  remove_leftovers_beside(target);

  struct stat old_stat{};
  const bool replacing = ::stat(target.c_str(), &old_stat) == 0;
  if (replacing && S_ISDIR(old_stat.st_mode)) return fail(os_error_text(EISDIR));

  const std::filesystem::path folder = folder_of(target);
  const std::string temp_path =
      (folder / (temp_name_prefix(target) + random_hex_id().substr(0, kTempTagSize) + ".tmp")).string();
  const mode_t create_mode = mode ? *mode : 0666;
  int fd = -1;
  {
    std::lock_guard lock(writing_mutex);
    fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
    if (fd < 0) return fail(os_error_text(errno));
    writing.insert(temp_path);
  }
  ScopeExit forget_temp([&] {
    std::lock_guard lock(writing_mutex);
    writing.erase(temp_path);
  });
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
