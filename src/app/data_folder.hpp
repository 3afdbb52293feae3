#pragma once
// The data folder: $XDG_DATA_HOME/com.tessarin.dev (default ~/.local/share/com.tessarin.dev).
#include <filesystem>

#include "util/result.hpp"

namespace tes {

// The folder's path; "unknown path" when neither XDG_DATA_HOME nor HOME gives a base.
Result<std::filesystem::path> data_folder_path();

// Creates a folder and its missing parents; the folders made here get `mode`.
Status create_folders(const std::filesystem::path& path, unsigned mode = 0755);

// Creates the folder as `create_folders` does with 0700, and takes the group's and others'
// rights from one that exists already, so that only its owner can read what is inside.
Status create_private_folder(const std::filesystem::path& path);

}  // namespace tes
