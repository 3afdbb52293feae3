/*
 * Reads a file to its end through a raw descriptor in 64 KiB chunks, answering a failed open or
 * read as its errno value.
 */
#include "util/file_read.hpp"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace tes {

bool path_holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

std::expected<std::string, int> read_file_contents(const std::string& path) {
  if (path_holds_nul(path)) return std::unexpected(EINVAL);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      // close may overwrite errno, so the read's error is saved before it.
      const int err = errno;
      ::close(fd);
      return std::unexpected(err);
    }
    // Zero bytes mean end of file; an empty file gives an empty string.
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace tes
