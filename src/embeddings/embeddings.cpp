/*
 * Writes texts into a JSON request, posts it to the configured URL and decodes the answer into a
 * list of vectors. The single and the batch fetch share one posting step, so their failures read
 * alike. Apart from that, it hashes three source texts and converts vectors to and from stored
 * bytes; encoding and decoding must stay each other's inverse, or vectors already stored become
 * unreadable.
 */
#include "embeddings/embeddings.hpp"

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "embeddings/embed_config.hpp"
#include "embeddings/http_post.hpp"
#include "json/write.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"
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

std::string embed_batch_request_body(std::span<const std::string> texts, std::string_view model) {
  std::string body;
  json::Writer writer(body);
  writer.begin_object();
  writer.key("input");
  writer.begin_array();
  for (const auto& text : texts) writer.string(text);
  writer.end_array();
  writer.key("model");
  writer.string(model);
  writer.end_object();
  return body;
}

namespace {

Result<std::vector<EmbedDatum>> post_embed_request(const EmbedConfig& config, std::string_view body,
                                                   HttpTimeouts timeouts) {
  auto answer = http_post_json(config.url, body, config.api_key, timeouts);
  if (!answer) return fail("embeddings request to " + config.url + " failed: " + answer.error());
  auto response = read_embed_response(answer->body);
  if (!response) return fail("could not parse embeddings response: Failed to read JSON: " + response.error());
  // The list is moved out of the local response, so the vectors are not copied.
  return std::move(response->data);
}

}  // namespace

Result<std::vector<EmbedDatum>> fetch_embedding(const EmbedConfig& config, std::string_view text) {
  if (text.empty()) return std::vector<EmbedDatum>{};
  // The empty timeouts are both zero, so a single request has no bound on the whole exchange,
  // unlike a batch with its default.
  return post_embed_request(config, embed_request_body(text, config.model), {});
}

Result<std::vector<EmbedDatum>> fetch_embeddings(const EmbedConfig& config, std::span<const std::string> texts,
                                                 HttpTimeouts timeouts) {
  return post_embed_request(config, embed_batch_request_body(texts, config.model), timeouts);
}

std::string embedding_content_hash(std::string_view a, std::string_view b, std::string_view c) {
  SipHasher hasher = content_hasher();
  // The closing byte after each text keeps the boundaries in the hash: "ab", "c" and "a", "bc"
  // feed different bytes. The order of the three texts counts too.
  hasher.write_str(a);
  hasher.write_str(b);
  hasher.write_str(c);
  char digits[16];
  // A 64-bit hash needs at most 16 hexadecimal digits, so the buffer suffices. to_chars writes no
  // terminating zero, hence the string is built from the two ends.
  const auto end = std::to_chars(digits, digits + sizeof digits, hasher.finish(), 16).ptr;
  return std::string(digits, end);
}

std::vector<float> decode_embedding_blob(std::span<const std::uint8_t> bytes) {
  std::vector<float> values;
  values.reserve(bytes.size() / 4);
  // With 10 bytes this reads at 0 and 4, then stops at 8 because 12 exceeds 10.
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) values.push_back(decode_embedding_value(&bytes[at]));
  return values;
}

std::vector<std::uint8_t> encode_embedding_blob(std::span<const float> values) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(values.size() * 4);
  for (float value : values) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // Lowest byte first, whatever the machine's own order: 1.0f has the bits 0x3F800000 and is
    // stored as 00 00 80 3F.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  return bytes;
}

}  // namespace tes
