#pragma once
// Fatal errors: the crash record in logs/crash.log and the process-wide hook that writes it.
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace tes {

struct FatalError {
  std::string file;
  unsigned line = 0;
  unsigned column = 0;
  std::optional<std::string> message;

  static FatalError at(std::optional<std::string> message,
                       std::source_location where = std::source_location::current()) {
    return {where.file_name(), static_cast<unsigned>(where.line()), static_cast<unsigned>(where.column()),
            std::move(message)};
  }
};

// "panicked at file:line:column", and ":", a line break and the message when there is one.
std::string crash_error_text(const FatalError& error);
// "[time] text\n".
std::string crash_record(std::string_view time, std::string_view text);

// Appends one record to `path` (the folder is not created) and writes it to the standard error
// stream followed by an empty line. Every failure is ignored.
void write_crash_log(const std::filesystem::path& path, const FatalError& error);

// Makes `write_crash_log` with this path the process-wide hook, replacing the default report.
void install_crash_log_hook(std::filesystem::path crash_log);

// Reports a fatal error through the installed hook (or the default report on the standard
// error stream) and ends the process with exit code 101.
[[noreturn]] void die_fatal(const FatalError& error);

// The fatal error held by a caught exception (a Panic keeps its own location).
FatalError fatal_from_exception(std::exception_ptr error,
                                std::source_location where = std::source_location::current());

// Routes exceptions that nothing catches, on any thread, to `die_fatal`.
void install_terminate_handler();

}  // namespace tes
