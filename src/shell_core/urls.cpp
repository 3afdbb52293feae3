#include "shell_core/urls.hpp"

namespace tes::shell {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hex_digit(text[i + 1]), lo = hex_digit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::optional<std::string> local_file_path(std::string_view uri) {
  constexpr std::string_view prefix = "tessarin-file://localhost/";
  if (!starts_with(uri, prefix)) return std::nullopt;
  auto rest = uri.substr(prefix.size());
  if (auto cut = rest.find_first_of("?#"); cut != std::string_view::npos) rest = rest.substr(0, cut);
  return absolute_path(percent_decode(rest));
}

}  // namespace tes::shell
