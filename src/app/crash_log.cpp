#include "app/crash_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>

namespace tes {
namespace {

// The hook's path, set once by setup; read on whatever thread fails.
std::atomic<const std::filesystem::path*> g_crash_log{nullptr};

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Current UTC time: RFC 3339 with the fewest of 3, 6 or 9 fraction digits, offset +00:00.
std::string utc_now_text() {
  auto now = std::chrono::system_clock::now();
  auto secs = std::chrono::floor<std::chrono::seconds>(now);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now - secs).count();
  std::time_t t = std::chrono::system_clock::to_time_t(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out = buf;
  if (nanos != 0) {
    char frac[16];
    std::snprintf(frac, sizeof frac, ".%09lld", static_cast<long long>(nanos));
    std::string f = frac;
    if (nanos % 1000000 == 0) f.resize(4);
    else if (nanos % 1000 == 0) f.resize(7);
    out += f;
  }
  return out + "+00:00";
}

}  // namespace

std::string crash_error_text(const FatalError& error) {
  std::string text = "panicked at " + error.file + ":" + std::to_string(error.line) + ":" +
                     std::to_string(error.column);
  if (error.message) text += ":\n" + *error.message;
  return text;
}

std::string crash_record(std::string_view time, std::string_view text) {
  std::string record = "[";
  record += time;
  record += "] ";
  record += text;
  record += '\n';
  return record;
}

void write_crash_log(const std::filesystem::path& path, const FatalError& error) {
  auto record = crash_record(utc_now_text(), crash_error_text(error));
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    write_all(fd, record);
    ::close(fd);
  }
  write_all(STDERR_FILENO, record + "\n");
}

void install_crash_log_hook(std::filesystem::path crash_log) {
  // Kept for the life of the process: the hook may run on any thread at any time.
  auto* kept = new std::filesystem::path(std::move(crash_log));
  g_crash_log.store(kept);
}

void die_fatal(const FatalError& error) {
  static std::once_flag once;
  std::call_once(once, [&] {
    if (auto* path = g_crash_log.load()) {
      write_crash_log(*path, error);
    } else {
      auto text = "tessarin: " + crash_error_text(error) + "\n";
      write_all(STDERR_FILENO, text);
    }
  });
  std::_Exit(101);
}

FatalError fatal_from_exception(std::exception_ptr error, std::source_location where) {
  auto fatal = FatalError::at(std::nullopt, where);
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    fatal.message = e.what();
  } catch (...) {
  }
  return fatal;
}

void install_terminate_handler() {
  std::set_terminate([] { die_fatal(fatal_from_exception(std::current_exception())); });
}

}  // namespace tes
