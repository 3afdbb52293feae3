#pragma once
// Reading whole files by path.
#include <expected>
#include <string>
#include <string_view>

namespace tes {

// A path text holding a NUL byte would name a shorter path to the system calls; such paths
// are refused as invalid arguments (EINVAL).
bool path_holds_nul(std::string_view path);

// The file's whole content, or the system's error number.
std::expected<std::string, int> read_file_contents(const std::string& path);

}  // namespace tes
