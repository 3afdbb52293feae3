#pragma once
// The files that the peers of a hosted session upload: one file per media item in the
// folder "session-media" of the projects folder, named by the item's id and a filtered
// extension; and the content type each such file is served with.
#include <filesystem>
#include <string>
#include <string_view>

#include "http_api/api_state.hpp"
#include "util/result.hpp"

namespace tes::http_api {

inline constexpr std::string_view kStoreLockPoisoned = "poisoned lock: another task failed inside";

// The first 8 ASCII letters and digits of the extension, case kept; everything else skipped.
std::string sanitize_media_extension(std::string_view ext);

// By the lower-cased extension of the path's last component: one of the image, video and
// audio types of the table, else "application/octet-stream".
std::string_view mime_type_for_path(std::string_view path);

// The folder's path as text, as the stored paths begin with it.
std::string session_media_folder_text(const std::filesystem::path& projects_dir);

// Whether `src` names a file directly inside the folder by a plain name.
bool is_session_media_file(std::string_view src, const std::filesystem::path& projects_dir);

// Writes the body as "{media_id}" or "{media_id}.{ext}" (the extension filtered and lowered)
// into the folder, which it creates when missing, replacing a file of that name whole; answers
// the file's path as text. The media id must be a plain file name. AppState is locked only to
// read the projects folder.
Result<std::string> store_session_media(const ApiState& state, std::string_view media_id, std::string_view ext,
                                        std::string_view body);

}  // namespace tes::http_api
