#pragma once
// POST /api/search/semantic: the active tab's nodes ordered by how close their text is in
// meaning to a query, through the configured embeddings endpoint and the cached vectors.
#include <cstddef>
#include <optional>
#include <string_view>

#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "records/field_table.hpp"

namespace tes::http_api {

inline constexpr std::string_view kSemanticSearchOff =
    "Semantic search is off. In embed_config.json set \"enabled\": true (it defaults to a local Ollama at :11434).";
inline constexpr std::string_view kNoEmbeddingData = "embeddings provider returned no data";

// 10 when absent, else the limit held to 1 … 200.
std::size_t effective_search_limit(std::optional<records::Usize> limit);

// Reads embed_config.json under the lock (503 when switched off), loads the candidates under
// the lock, asks the endpoint with no lock held (its failures 502, unchanged), stores the new
// vectors under the lock whatever comes of it, and answers 200 with the ranked hits. Changes
// no graph data and announces nothing.
void api_semantic_search(RouteRequest request, ApiState state, net::Reply reply);

}  // namespace tes::http_api
