#pragma once
// Reading the workspace files: the whole file as text, then one record through its field table.
#include <filesystem>
#include <string>

#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes {

// The whole content of a file; the error is the operating system's text.
Result<std::string> read_text_file(const std::filesystem::path& path);

// The file read as a T (object or array form; blanks only after the value).
template <class T>
Result<T> read_workspace_file(const std::filesystem::path& path) {
  std::string text = TRY(read_text_file(path));
  return records::decode_json<T>(text);
}

}  // namespace tes
