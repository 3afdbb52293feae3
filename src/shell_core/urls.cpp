/*
 * Tests URLs against fixed, case-sensitive prefixes and turns a tessarin-file: URI into a path.
 * local_file_path strips the prefix, cuts the query and fragment, decodes the rest and leaves the
 * verdict on the result to absolute_path.
 */
#include "shell_core/urls.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "util/percent.hpp"

namespace tes::shell {
namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::optional<std::string> absolute_path(std::optional<std::string> p) {
  if (!p || p->empty() || p->front() != '/' || p->find('\0') != std::string::npos) return std::nullopt;
  return p;
}

}  // namespace

bool is_own_page(std::string_view uri) { return starts_with(uri, "tessarin://localhost/"); }

bool opener_allows(std::string_view url) {
  for (std::string_view p : {"mailto:", "tel:", "http://", "https://"})
    if (starts_with(url, p)) return true;
  return false;
}

std::optional<std::string> local_file_path(std::string_view uri) {
  constexpr std::string_view prefix = "tessarin-file://localhost/";
  if (!starts_with(uri, prefix)) return std::nullopt;
  auto rest = uri.substr(prefix.size());
  // The cut comes before the decoding, so a "?" or "#" in a file name, written %3F or %23, stays
  // part of the path.
  if (auto cut = rest.find_first_of("?#"); cut != std::string_view::npos) rest = rest.substr(0, cut);
  return absolute_path(percent_decode_strict(rest));
}

}  // namespace tes::shell
