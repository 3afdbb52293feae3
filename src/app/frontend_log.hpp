#pragma once
// logs/frontend.log: errors that the web interface reports, one record per call, appended.
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tes {

// "[" time "] " text "\n", the time in RFC 3339 UTC with "+00:00".
std::string log_record(std::string_view time, std::string_view text);

// Appends one record of the message, exactly as given, to {data_dir}/logs/frontend.log,
// creating the folder and the file when missing; the error is the operating system's text.
Status log_frontend_error(const std::filesystem::path& data_dir, std::string_view message);

}  // namespace tes
