/*
 * Runs one semantic search as a chain of jobs: read the config, load the candidates, fetch
 * embeddings, store the new ones, answer. A single Search value is moved from each job's
 * completion callback into the next step, so one step at a time owns the reply and the data
 * gathered so far. A step that fails answers with its error and ends the chain, except storing,
 * whose result is ignored.
 */
#include "http_api/semantic_search_route.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "embeddings/embed_config.hpp"
#include "embeddings/embeddings.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "http_api/semantic_candidates.hpp"
#include "http_api/semantic_scoring.hpp"
#include "http_api/state_jobs.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/region_tab_bodies.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"
#include "util/poison_mutex.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

// One search as it passes from job to job.
struct Search {
  ApiState state;
  net::Reply reply;
  EmbedConfig config;
  std::string query;
  std::size_t limit = 0;
  // Filled once the candidates are loaded; query_vector stays empty until the endpoint has
  // answered.
  SearchPlan plan;
  std::vector<float> query_vector;
};

void answer_hits(Search s) {
  // Moves the candidates out of the plan but only reads its vectors, which the candidates' slots
  // index into.
  auto hits = score_semantic_hits(std::move(s.plan.candidates), s.plan.vectors, s.query_vector);
  rank_semantic_hits(hits, s.limit);
  s.reply(json_answer(200, records::to_text(hits)));
}

void store_then_answer(Search s, std::vector<EmbeddingUpdate> updates) {
  // Copied before s is moved into the completion callback: arguments are evaluated in no fixed
  // order, so s.state there could already be moved from.
  const ApiState state = s.state;
  std::string model = s.config.model;
  run_graph_job<void>(
      state,
      [updates = std::move(updates), model = std::move(model)](db::Connection& conn, AppState&) {
        return store_embeddings(conn, updates, model);
      },
      // The cache update is best effort: the search answers whatever came of it.
      [s = std::move(s)](const Status&) mutable { answer_hits(std::move(s)); });
}

void embed_then_store(Search s) {
  using Vectors = std::vector<EmbedDatum>;
  // The query is text 0, so answer i + 1 belongs to stale[i]: with stale {2, 5}, data[2] goes to
  // candidate 5.
  std::vector<std::string> texts = embedding_inputs(s.plan, s.query);
  EmbedConfig config = s.config;
  // No lock is held while the endpoint works. The outer error is a job that ended abnormally.
  run_job<Result<Vectors>>(
      [config = std::move(config), texts = std::move(texts)]() -> Result<Result<Vectors>> {
        // Built in place so that a failed fetch becomes the inner result, answered with 502, and
        // is not taken for a failed job, answered with 500.
        return Result<Result<Vectors>>(std::in_place, fetch_embeddings(config, texts));
      },
      [s = std::move(s)](Result<Result<Vectors>> outcome) mutable {
        if (!outcome) return s.reply(error_answer(500, outcome.error()));
        if (!*outcome) return s.reply(error_answer(502, outcome->error()));
        Vectors& data = **outcome;
        if (data.empty()) return s.reply(error_answer(502, kNoEmbeddingData));
        // Moving the first embedding out is harmless to the next call, which reads data from index
        // 1 on.
        s.query_vector = std::move(data.front().embedding);
        auto updates = take_new_vectors(s.plan, data);
        // Nothing was stale, or the answer held only the query's vector, so no store job is
        // needed.
        if (updates.empty()) return answer_hits(std::move(s));
        store_then_answer(std::move(s), std::move(updates));
      });
}

void load_then_embed(Search s) {
  const ApiState state = s.state;
  std::string model = s.config.model;
  run_graph_job<EmbeddingCandidates>(
      state,
      [model = std::move(model)](db::Connection& conn, AppState&) { return load_embedding_candidates(conn, model); },
      [s = std::move(s)](Result<EmbeddingCandidates> rows) mutable {
        if (!rows) return s.reply(error_answer(500, rows.error()));
        // The job took a copy of the model name, so the config still has it for the content
        // hashes.
        s.plan = plan_search(std::move(*rows), s.config.model);
        embed_then_store(std::move(s));
      });
}

}  // namespace

std::size_t effective_search_limit(std::optional<records::Usize> limit) {
  if (!limit) return 10;
  // Clamped in 64 bits before the cast, so a huge limit cannot wrap: 0 gives 1 and 500 gives 200.
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(*limit, 1, 200));
}

void api_semantic_search(RouteRequest request, ApiState state, net::Reply reply) {
  auto body = http_readers::extract_body<SemanticQuery>(request.http, http_readers::kLocalApiBodyLimit);
  if (!body) return reply(rejection_answer(body.error()));
  Search s{.state = state,
           .reply = std::move(reply),
           .query = std::move(body->query),
           .limit = effective_search_limit(body->limit)};
  run_state_job<EmbedConfig>(
      state.app, kPoisonedLockText,
      [](AppState& app) -> Result<EmbedConfig> { return load_embed_config(app.projects_dir); },
      [s = std::move(s)](Result<EmbedConfig> config) mutable {
        if (!config) return s.reply(error_answer(500, config.error()));
        if (!config->enabled) return s.reply(error_answer(503, kSemanticSearchOff));
        s.config = std::move(*config);
        load_then_embed(std::move(s));
      });
}

}  // namespace tes::http_api
