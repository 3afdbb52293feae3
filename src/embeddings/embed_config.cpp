#include "embeddings/embed_config.hpp"

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

#include "records/field_table.hpp"
#include "util/file_read.hpp"
#include "util/file_write.hpp"

namespace tes {

TES_RECORD_TABLE(EmbedConfig, req("enabled", &R::enabled), req("url", &R::url), req("model", &R::model),
                 def("apiKey", &R::api_key));

EmbedConfig default_embed_config() {
  return EmbedConfig{
      .enabled = false,
      .url = "http://127.0.0.1:11434/v1/embeddings",
      .model = "nomic-embed-text",
      .api_key = "",
  };
}

std::string embed_config_file_text(const EmbedConfig& config) { return records::to_pretty_text(config); }

EmbedConfig load_embed_config(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kEmbedConfigFileName;
  auto text = read_file_contents(file.string());
  if (text) {
    if (auto config = records::decode_json<EmbedConfig>(*text)) return std::move(*config);
  } else if (text.error() != ENOENT) {
    // There but unreadable: leave it for the user to mend, keep the defaults in memory.
    return default_embed_config();
  }
  EmbedConfig defaults = default_embed_config();
  // The file holds a key: only its owner may read it. A failing write is not reported.
  (void)write_file_atomic(file, embed_config_file_text(defaults), 0600);
  return defaults;
}

}  // namespace tes
