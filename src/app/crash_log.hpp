#pragma once
// Fatal errors: the crash record in logs/crash.log and the process-wide hook that writes it.
#include <exception>
#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

#include "util/panic.hpp"

namespace tes {

// "[time] text\n".
std::string crash_record(std::string_view time, std::string_view text);

// Appends one record to `path` (the folder is not created) and writes it to the standard error
// stream followed by an empty line. Every failure is ignored.
void write_crash_log(const std::filesystem::path& path, const Panic& error);

// Makes `write_crash_log` with this path the process-wide hook, replacing the default report.
void install_crash_log_hook(std::filesystem::path crash_log);

// Reports a fatal error through the installed hook (or the default report on the standard
// error stream) and ends the process with exit code 101.
[[noreturn]] void die_fatal(const Panic& error);

// The fatal error held by a caught exception (a Panic keeps its own location).
Panic panic_from_exception(const std::exception_ptr& error,
                           std::source_location where = std::source_location::current());

// Routes exceptions that nothing catches, on any thread, to `die_fatal`.
void install_terminate_handler();

}  // namespace tes
