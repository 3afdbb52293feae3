/*
 * Turns a drag's URI list into decoded local paths. dropped_file_paths first asks whether the list
 * has a file: entry at all, then runs each entry through file_uri_path and keeps those that yield
 * a path. A list whose file: entries all fail therefore gives an empty vector, not nothing.
 */
#include "shell_core/file_drop.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/percent.hpp"

namespace tes::shell {
namespace {

bool has_file_scheme(std::string_view uri) {
  constexpr std::string_view scheme = "file:";
  return uri.size() >= scheme.size() && std::equal(scheme.begin(), scheme.end(), uri.begin(), [](char a, char b) {
           return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
         });
}

}  // namespace

std::optional<std::string> file_uri_path(std::string_view uri) {
  if (!has_file_scheme(uri)) return std::nullopt;
  auto rest = uri.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    auto host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  auto path = percent_decode_strict(rest);
  // The NUL test has to follow the decoding, because %00 becomes a NUL byte only there.
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::optional<std::vector<std::string>> dropped_file_paths(const std::vector<std::string>& uris) {
  if (std::none_of(uris.begin(), uris.end(), [](const std::string& u) { return has_file_scheme(u); }))
    return std::nullopt;
  std::vector<std::string> paths;
  for (const auto& u : uris)
    if (auto p = file_uri_path(u)) paths.push_back(std::move(*p));
  return paths;
}

}  // namespace tes::shell
