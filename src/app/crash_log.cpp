#include "app/crash_log.hpp"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/panic.hpp"
#include "util/time.hpp"

namespace tes {
namespace {

// The hook's path, set once by setup; read on whatever thread fails.
std::atomic<const std::filesystem::path*> g_crash_log{nullptr};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string crash_record(std::string_view time, std::string_view text) {
  std::string record = "[";
  record += time;
  record += "] ";
  record += text;
  record += '\n';
  return record;
}

void write_crash_log(const std::filesystem::path& path, const Panic& error) {
  auto record = crash_record(now_rfc3339(), error.text());
  // A log made here that takes nothing (a full disk) is removed again, not left empty.
  bool made = true;
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  }
  if (fd >= 0) {
    bool written = write_all(fd, record);
    ::close(fd);
    if (!written && made) ::unlink(path.c_str());
  }
  write_all(STDERR_FILENO, record + "\n");
}

void install_crash_log_hook(std::filesystem::path crash_log) {
  // Kept for the life of the process, earlier ones included: the hook may run on any thread
  // at any time. The list is never destroyed, so leak checkers see them as reachable.
  static auto* installed = new std::vector<std::unique_ptr<std::filesystem::path>>;
  static std::mutex installed_mutex;
  std::lock_guard lock(installed_mutex);
  installed->push_back(std::make_unique<std::filesystem::path>(std::move(crash_log)));
  g_crash_log.store(installed->back().get());
}

void die_fatal(const Panic& error) {
  static std::once_flag once;
  std::call_once(once, [&] {
    if (auto* path = g_crash_log.load()) write_crash_log(*path, error);
    else write_all(STDERR_FILENO, "tessarin: " + error.text() + "\n");
  });
  std::_Exit(101);
}

Panic panic_from_exception(const std::exception_ptr& error, std::source_location where) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const Panic& p) {
    return p;
  } catch (const std::exception& e) {
    return Panic(e.what(), where);
  } catch (...) {}
  return Panic(where);
}

void install_terminate_handler() {
  std::set_terminate([] { die_fatal(panic_from_exception(std::current_exception())); });
}

}  // namespace tes
