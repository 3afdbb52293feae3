#pragma once
// Content types of served assets and local files, by file extension.
#include <string_view>

namespace tes::shell {

std::string_view mime_type_for_path(std::string_view path);

}  // namespace tes::shell
