#pragma once
// What a drag's uri-list holds for the window: files (their local paths) or only links.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tes::shell {

// The local path of a file: URI (scheme in any letter case, no host or "localhost"); nothing for
// another scheme or host, a relative or undecodable path, or one holding a NUL byte.
std::optional<std::string> file_uri_path(std::string_view uri);

// The paths of the list's file: URIs in order, when it holds at least one file: URI; nothing when it
// holds none (a link dragged from a browser), so the drag goes on to the page's own drag events.
std::optional<std::vector<std::string>> dropped_file_paths(const std::vector<std::string>& uris);

}  // namespace tes::shell
