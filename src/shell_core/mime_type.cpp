/*
 * Finds a content type by the lower-cased text after the last dot in a path's last component, and
 * answers application/octet-stream when there is no such dot or the table lacks the extension.
 */
#include "shell_core/mime_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

namespace tes::shell {

std::string_view mime_type_for_path(std::string_view path) {
  // The answers are views of string literals, so they stay valid after the path is gone.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kTypes{{
      {"html", "text/html"},   {"htm", "text/html"},         {"js", "text/javascript"},   {"mjs", "text/javascript"},
      {"css", "text/css"},     {"json", "application/json"}, {"map", "application/json"}, {"svg", "image/svg+xml"},
      {"png", "image/png"},    {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},      {"gif", "image/gif"},
      {"webp", "image/webp"},  {"ico", "image/x-icon"},      {"bmp", "image/bmp"},        {"woff", "font/woff"},
      {"woff2", "font/woff2"}, {"ttf", "font/ttf"},          {"otf", "font/otf"},         {"wasm", "application/wasm"},
      {"txt", "text/plain"},   {"pdf", "application/pdf"},   {"mp4", "video/mp4"},        {"m4v", "video/mp4"},
      {"webm", "video/webm"},  {"ogv", "video/ogg"},         {"mov", "video/quicktime"},  {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},    {"ogg", "audio/ogg"},
  }};
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name: in "/a.b/c" the dot is at 2 and the
  // slash at 4, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string ext(path.substr(dot + 1));
  // std::tolower is undefined for negative values, so the bytes go in as unsigned char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (auto& [e, type] : kTypes)
    if (e == ext) return type;
  return "application/octet-stream";
}

}  // namespace tes::shell
