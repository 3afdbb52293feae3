#pragma once
// Local file commands: the page reads and writes files on disk by path, reads the head
// of a text file for a preview, and takes the thumbnail an office document carries.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace tes {

// The longest head `read_text_file_head` reads, whatever the caller asks for.
inline constexpr std::uint64_t kTextHeadLimit = 1'000'000;

// The file's whole content, or the system's error text.
Result<std::vector<std::uint8_t>> read_local_file(const std::string& path);

// Creates the missing parent folders, then replaces the file's content atomically.
Status write_binary_file(const std::string& path, std::span<const std::uint8_t> bytes);
Status write_text_file(const std::string& path, std::string_view content);

// One read of at most `max_bytes` (capped at kTextHeadLimit) from the start, decoded as
// UTF-8 with U+FFFD for every invalid sequence, a character cut off at the end included.
Result<std::string> read_text_file_head(const std::string& path, std::uint64_t max_bytes);

// The first non-empty of docProps/thumbnail.jpeg, .jpg, .png in the ZIP archive at
// `path`; nothing when the file is no readable archive or carries none of them.
std::optional<std::vector<std::uint8_t>> extract_office_thumbnail(const std::string& path);

}  // namespace tes
