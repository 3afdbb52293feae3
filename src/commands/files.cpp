/*
 * Reads and writes files by path, previews the start of a text file and pulls a thumbnail out of a
 * ZIP archive. Where a path goes to a C call here, one holding a NUL byte is turned away first,
 * because the call would stop at that byte and name another file. Reads and writes report failures
 * as the system's error text, whereas the thumbnail lookup answers nothing whatever went wrong.
 * Descriptors and archive handles sit in scope guards, so early returns release them.
 */
#include "commands/files.hpp"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "util/file_read.hpp"
#include "util/file_write.hpp"
#include "util/result.hpp"
#include "util/scope_exit.hpp"
#include "util/utf8.hpp"

namespace tes {
namespace {

// The caller owns the descriptor and has to close it.
Result<int> open_for_reading(const std::string& path) {
  if (path_holds_nul(path)) return fail(os_error_text(EINVAL));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(errno));
  return fd;
}

// One read(2), retried only when a signal interrupted it before any byte came.
Result<std::size_t> read_once(int fd, std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, size);
    // Zero is the end of the file, not an error, so an empty file gives an empty head.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return fail(os_error_text(errno));
  }
}

struct ZipCloser {
  // Discarding frees the archive without writing anything, and unlike zip_close it cannot fail and
  // leave the handle open.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The entry's bytes, read to its end; nothing when missing, unreadable or empty.
std::optional<std::vector<std::uint8_t>> read_zip_entry(zip_t* archive, const char* name) {
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen(archive, name, 0));
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 64uz * 1024> chunk;
  for (;;) {
    zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
    // The chunks read so far are dropped, so a damaged entry never yields part of an image.
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
  }
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace

Result<std::vector<std::uint8_t>> read_local_file(const std::string& path) {
  auto bytes = read_file_contents(path);
  if (!bytes) return fail(os_error_text(bytes.error()));
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

Status write_binary_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path_holds_nul(path)) return fail(os_error_text(EINVAL));
  const std::filesystem::path target(path);
  // A bare name such as "notes.txt" has no parent, so there is no folder to make. Folders that
  // already exist are no error below.
  if (target.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return fail(os_error_text(ec.value()));
  }
  // A new file renamed over the old one: a reader never sees a half-written file.
  return write_file_atomic(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Status write_text_file(const std::string& path, std::string_view content) {
  return write_binary_file(path, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

Result<std::string> read_text_file_head(const std::string& path, std::uint64_t max_bytes) {
  const int fd = TRY(open_for_reading(path));
  ScopeExit close_fd([fd] { ::close(fd); });
  // The cap comes before the allocation: a request for 5,000,000 bytes gets a buffer of 1,000,000.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(max_bytes, kTextHeadLimit)));
  const std::size_t got = TRY(read_once(fd, buffer.data(), buffer.size()));
  return utf8_lossy(std::string_view(reinterpret_cast<const char*>(buffer.data()), got));
}

std::optional<std::vector<std::uint8_t>> extract_office_thumbnail(const std::string& path) {
  if (path_holds_nul(path)) return std::nullopt;
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (!archive) return std::nullopt;
  // An entry that is empty or breaks off does not end the search; the next name is tried.
  for (const char* name : {"docProps/thumbnail.jpeg", "docProps/thumbnail.jpg", "docProps/thumbnail.png"}) {
    if (auto bytes = read_zip_entry(archive.get(), name)) return bytes;
  }
  return std::nullopt;
}

}  // namespace tes
