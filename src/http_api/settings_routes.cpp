/*
 * Answers requests for the active tab's graph settings and for single app settings. Each handler
 * that takes input checks it first and answers a refusal at once; database work then goes through
 * run_graph_job, whose completion sends the reply. Reading a key tries the API's own configuration
 * before the tab's table, while writing goes to the table alone and only for the listed keys.
 */
#include "http_api/settings_routes.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_state.hpp"
#include "commands/settings.hpp"
#include "commands/settings_loader.hpp"
#include "db/sqlite.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/query_reader.hpp"
#include "http_readers/query_records.hpp"
#include "http_readers/region_tab_bodies.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"
#include "records/graph_settings.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

// The keys the web interface keeps in the table, in the order the refusal lists them.
constexpr std::array<std::string_view, 4> kWritableKeys = {"edge_routing_mode", "snap_to_grid", "graph_notes",
                                                           "canvas_bookmarks"};

// Built from the same array that the write check searches, so the keys named in the refusal are
// the ones accepted.
std::string not_writable_text(std::string_view key) {
  std::string text = "App setting '" + std::string(key) + "' is not writable via the API. Allowed keys: ";
  for (std::size_t i = 0; i < kWritableKeys.size(); ++i) {
    if (i) text += ", ";
    text += kWritableKeys[i];
  }
  return text + ".";
}

// Both sources of a value answer through here and so share one shape. An absent value is still a
// 200, not an error.
net::HttpResponse setting_answer(std::string key, std::optional<std::string> value) {
  return json_answer(200, records::to_text(AppSettingEntry{std::move(key), std::move(value)}));
}

}  // namespace

void api_get_settings(RouteRequest, ApiState state, net::Reply reply) {
  run_graph_job<GraphSettings>(
      state, [](db::Connection& conn, AppState&) { return load_graph_settings(conn); },
      [reply = std::move(reply)](const Result<GraphSettings>& outcome) mutable { reply(answer_json(outcome, 200)); });
}

void api_get_app_settings(RouteRequest request, ApiState state, net::Reply reply) {
  auto query = http_readers::extract_query<AppSettingQuery>(request.http);
  if (!query) return reply(rejection_answer(query.error()));
  {
    // The API's own keys: one file read on this task, through a poisoned lock as well.
    auto guard = state.app->lock();
    // The key is moved from only when this branch answers, so it is intact for the table lookup
    // below. The block ends before that job is started, which releases this guard; the job takes
    // the same lock for itself.
    if (auto value = api_config_setting_value(*guard, query->key))
      return reply(setting_answer(std::move(query->key), std::move(value)));
  }
  // The job and its completion each hold their own copy of the key, because both may run after
  // this function has returned and the query is gone.
  run_graph_job<std::optional<std::string>>(
      state,
      [key = query->key](db::Connection& conn, AppState&) -> Result<std::optional<std::string>> {
        return select_app_setting(conn, key);
      },
      [key = query->key, reply = std::move(reply)](Result<std::optional<std::string>> outcome) mutable {
        // Only a failed job, such as one that finds no active tab, ends here; a key without a row
        // is a success with an empty value.
        if (!outcome) return reply(error_answer(500, outcome.error()));
        reply(setting_answer(std::move(key), std::move(*outcome)));
      });
}

void api_put_app_setting(RouteRequest request, ApiState state, net::Reply reply) {
  auto body = http_readers::extract_body<SetAppSettingBody>(request.http, http_readers::kLocalApiBodyLimit);
  if (!body) return reply(rejection_answer(body.error()));
  // Checked before any job is started, so a key outside the list gets its 403 without the lock and
  // even when no tab is open.
  if (std::find(kWritableKeys.begin(), kWritableKeys.end(), body->key) == kWritableKeys.end())
    return reply(error_answer(403, not_writable_text(body->key)));
  run_graph_job<void>(
      state,
      [body = std::move(*body)](db::Connection& conn, AppState&) -> Status {
        // Key and value are bound as parameters, so quotes in them need no escaping.
        TRY(conn.execute("INSERT OR REPLACE INTO app_settings (key, value) VALUES (?1, ?2)", body.key, body.value));
        return {};
      },
      [reply = std::move(reply)](const Status& outcome) mutable { reply(answer_no_content(outcome)); });
}

}  // namespace tes::http_api
