#pragma once
// The embeddings configuration, embed_config.json in the projects folder.
#include <filesystem>
#include <string>

#include "util/result.hpp"

namespace tes {
namespace records {
template <class R>
class Table;
}

inline constexpr const char* kEmbedConfigFileName = "embed_config.json";

struct EmbedConfig {
  bool enabled = false;
  std::string url;
  std::string model;
  std::string api_key;  // a secret: never written to an error text or a log line
  static const records::Table<EmbedConfig>& table();
};

// Switched off, an endpoint on this machine, the model "nomic-embed-text", no key.
EmbedConfig default_embed_config();

// The file's text: indented by two blanks, all four keys, no line break at the end.
std::string embed_config_file_text(const EmbedConfig& config);

// Reads embed_config.json in `folder`. Never fails: a missing file is created with the
// defaults; a file that does not hold a valid configuration is replaced by them; a file
// that exists but cannot be read is left alone and the defaults are answered.
EmbedConfig load_embed_config(const std::filesystem::path& folder);

}  // namespace tes
