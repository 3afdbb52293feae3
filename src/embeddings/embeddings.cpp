#include "embeddings/embeddings.hpp"

#include <bit>
#include <charconv>

#include "embeddings/http_post.hpp"
#include "json/write.hpp"
#include "records/field_table.hpp"
#include "util/siphash.hpp"

namespace tes {

TES_RECORD_TABLE(EmbedDatum, req("embedding", &R::embedding));
TES_RECORD_TABLE(EmbedResponse, req("data", &R::data));

Result<EmbedResponse> read_embed_response(std::string_view text) { return records::decode_json<EmbedResponse>(text); }

std::string embed_request_body(std::string_view text, std::string_view model) {
  std::string body;
  json::Writer writer(body);
  writer.begin_object();
  writer.key("input");
  writer.string(text);
  writer.key("model");
  writer.string(model);
  writer.end_object();
  return body;
}

Result<std::vector<EmbedDatum>> fetch_embedding(const EmbedConfig& config, std::string_view text) {
  if (text.empty()) return std::vector<EmbedDatum>{};
  auto answer = http_post_json(config.url, embed_request_body(text, config.model), config.api_key);
  if (!answer) return fail("embeddings request to " + config.url + " failed: " + answer.error());
  auto response = read_embed_response(answer->body);
  if (!response) return fail("could not parse embeddings response: Failed to read JSON: " + response.error());
  return std::move(response->data);
}

std::string embedding_content_hash(std::string_view a, std::string_view b, std::string_view c) {
  SipHasher hasher = content_hasher();
  hasher.write_str(a);
  hasher.write_str(b);
  hasher.write_str(c);
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, hasher.finish(), 16).ptr;
  return std::string(digits, end);
}

std::vector<float> decode_embedding_blob(std::span<const std::uint8_t> bytes) {
  std::vector<float> values;
  values.reserve(bytes.size() / 4);
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    const std::uint32_t bits = std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                               std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
    values.push_back(std::bit_cast<float>(bits));
  }
  return values;
}

}  // namespace tes
