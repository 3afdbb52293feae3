#pragma once
// Whole-file replacement that never leaves a half-written file, and the text form of
// operating-system errors.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tes {

// "{system message} (os error {N})", e.g. "No such file or directory (os error 2)".
std::string os_error_text(int error_number);
// The same for a std::error_code of the system category (other categories: its message).
std::string os_error_text(const std::error_code& error);

// Writes the bytes to a temporary file in the target's folder, flushes it to disk and
// renames it over the target. `mode` sets the file's permission bits (0600 for secrets);
// without it a replaced file keeps its bits and a new file gets 0666 less the umask.
// On failure the old file is untouched, the temporary file is removed and the error is
// answered as an os_error_text. Temporary files that an earlier write of the same file left
// behind (the process stopped midway) are removed first.
Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                         std::optional<mode_t> mode = std::nullopt);

// Removes what writes of this file stopped midway left beside it: the hidden temporary files
// ".{name}.{12 hex digits}.tmp" that only write_file_atomic makes, except those a write of this
// process has open now. Nothing else is touched; failures are ignored.
void remove_leftover_temp_files(const std::filesystem::path& path);

}  // namespace tes
