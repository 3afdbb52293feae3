#pragma once
// URL forms the shell checks and serves: our own page, local files and opened URLs.
#include <optional>
#include <string>
#include <string_view>

namespace tes::shell {

// True when the URI is a page of our own scheme (tessarin://localhost/…).
bool is_own_page(std::string_view uri);
// The opener opens only mailto:, tel:, http:// and https:// addresses.
bool opener_allows(std::string_view url);
// The absolute path named by tessarin-file://localhost/<encodeURIComponent(path)>; nothing when
// the URI is not of that form, the path is not absolute or it holds a NUL byte.
std::optional<std::string> local_file_path(std::string_view uri);

}  // namespace tes::shell
