/*
 * Keeps uploaded media files in one folder and later works from their paths as text: which content
 * type a path gets, and whether it lies directly in that folder. The store and the check build the
 * folder through the same helper and turn it into text the same way, so a path answered by the
 * store starts with the prefix the check looks for. Only the store locks the state and touches the
 * disk; the other functions depend on their arguments alone.
 */
#include "http_api/session_media_store.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "http_api/api_state.hpp"
#include "util/file_write.hpp"
#include "util/result.hpp"
#include "util/utf8.hpp"

namespace tes::http_api {

namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";

constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kMimeTypes{{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"bmp", "image/bmp"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"webm", "video/webm"},
    {"mov", "video/quicktime"},
    {"ogv", "video/ogg"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},
    {"m4a", "audio/mp4"},
    {"flac", "audio/flac"},
}};

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::filesystem::path session_media_folder(const std::filesystem::path& projects_dir) {
  return projects_dir / "session-media";
}

}  // namespace

std::string sanitize_media_extension(std::string_view ext) {
  std::string kept;
  for (char c : ext) {
    // The cap counts the characters kept, not those read, so "tar.gz" becomes "targz". Dots and
    // slashes never get through, so an extension cannot add a path component to the file name.
    if (kept.size() == 8) break;
    if (is_ascii_alnum(c)) kept += c;
  }
  return kept;
}

std::string_view mime_type_for_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A name without a dot, "..", or one whose only dot leads (".png") has no extension.
  if (name == ".." || dot == std::string_view::npos || dot == 0) return kOctetStream;
  // For "a.tar.gz" only "gz" is looked up. A name ending in a dot gives an empty text, which
  // matches no entry and falls through to the default type.
  std::string ext;
  for (char c : name.substr(dot + 1)) ext += ascii_lower(c);
  for (const auto& [known, type] : kMimeTypes)
    if (ext == known) return type;
  return kOctetStream;
}

std::string session_media_folder_text(const std::filesystem::path& projects_dir) {
  return utf8_lossy(session_media_folder(projects_dir).string());
}

bool is_session_media_file(std::string_view src, const std::filesystem::path& projects_dir) {
  // The closing slash makes the prefix end at a component boundary; without it
  // "session-media-old/a.png" would pass as well.
  const std::string folder = session_media_folder_text(projects_dir) + "/";
  if (!src.starts_with(folder)) return false;
  std::string_view name = src.substr(folder.size());
  // Two dots in a row are refused anywhere in the name, so "a..png" is turned down along with
  // "..".
  return !name.empty() && name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos &&
         name != ".";
}

Result<std::string> store_session_media(const ApiState& state, std::string_view media_id, std::string_view ext,
                                        std::string_view body) {
  std::filesystem::path folder;
  {
    auto guard = state.app->lock();
    if (guard.poisoned()) return fail(std::string(kStoreLockPoisoned));
    folder = session_media_folder(guard->projects_dir);
  }
  std::error_code ec;
  // A folder that already exists is not an error here, so every upload can make this call.
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(os_error_text(ec));
  std::string name(media_id);
  std::string kept = sanitize_media_extension(ext);
  for (char& c : kept) c = ascii_lower(c);
  // An extension with no letters or digits leaves nothing to append, and the name stays the bare
  // id without a trailing dot.
  if (!kept.empty()) name += "." + kept;
  const std::filesystem::path file = folder / name;
  TRY(write_file_atomic(file, body));
  return utf8_lossy(file.string());
}

}  // namespace tes::http_api
