#pragma once
// Embeddings client: the request to the configured endpoint and its answer, the hash that
// tells whether a stored embedding still matches its source texts, and stored vectors.
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "embeddings/embed_config.hpp"
#include "embeddings/http_post.hpp"
#include "util/result.hpp"

namespace tes {
namespace records {
template <class R>
class Table;
}

// One vector of the endpoint's answer.
struct EmbedDatum {
  std::vector<float> embedding;
  static const records::Table<EmbedDatum>& table();
};

// The endpoint's answer: its `data` list.
struct EmbedResponse {
  std::vector<EmbedDatum> data;
  static const records::Table<EmbedResponse>& table();
};

// The endpoint's answer text as an EmbedResponse; the error is the JSON reader's text.
Result<EmbedResponse> read_embed_response(std::string_view text);

// The compact request body {"input":…,"model":…}.
std::string embed_request_body(std::string_view text, std::string_view model);
// The same with a list of texts: {"input":[…],"model":…}.
std::string embed_batch_request_body(std::span<const std::string> texts, std::string_view model);

// Asks the endpoint for the embedding of one text and answers its `data` list as received;
// an empty text answers an empty list without a request. Blocks until the exchange ends.
Result<std::vector<EmbedDatum>> fetch_embedding(const EmbedConfig& config, std::string_view text);

// Bounds of a batch request: a few seconds to connect, and enough for a local model to
// embed a whole project in one answer, so an endpoint that never answers frees its thread.
inline constexpr HttpTimeouts kEmbedBatchTimeouts{std::chrono::seconds(10), std::chrono::minutes(5)};

// Asks the endpoint for the embeddings of all `texts` in one request, sent whatever the
// texts (an empty text too), and answers its `data` list as received; errors as
// fetch_embedding's, "… failed: Timed Out: …" past a bound.
Result<std::vector<EmbedDatum>> fetch_embeddings(const EmbedConfig& config, std::span<const std::string> texts,
                                                 HttpTimeouts timeouts = kEmbedBatchTimeouts);

// SipHash-1-3 (keys zero) over the three texts, each closed by a byte 0xFF, as lower-case
// hexadecimal without leading zeros.
std::string embedding_content_hash(std::string_view a, std::string_view b, std::string_view c);

// A stored embedding: consecutive little-endian 32-bit floats; 1 to 3 bytes left over at the
// end are ignored.
std::vector<float> decode_embedding_blob(std::span<const std::uint8_t> bytes);
// One element of a stored embedding: the little-endian float at `bytes` (4 bytes).
inline float decode_embedding_value(const std::uint8_t* bytes) {
  const std::uint32_t bits = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
                             std::uint32_t{bytes[3]} << 24;
  return std::bit_cast<float>(bits);
}
std::vector<std::uint8_t> encode_embedding_blob(std::span<const float> values);

}  // namespace tes
