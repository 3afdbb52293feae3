#include "http_api/tab_routes.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/tab_database.hpp"
#include "app/tab_dirty.hpp"
#include "app/tabs.hpp"
#include "app/tabs_file.hpp"
#include "commands/graph_export.hpp"
#include "commands/tabs.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "http_api/web_view_events.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/query_reader.hpp"
#include "http_readers/query_records.hpp"
#include "http_readers/region_tab_bodies.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"
#include "util/poison_mutex.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

constexpr std::string_view kDefaultTabName = "Untitled Project";
constexpr std::string_view kBlankPresetId = "00000000-0000-0000-0000-000000000005";

// What a changing tab job hands back: the list as it now stands and the service's failure,
// if any; or that the id named no open tab.
struct TabChange {
  std::string list_json;
  Status status;
  bool not_found = false;
};

// The open tab ids and the active id: what the window shows.
struct TabSet {
  std::vector<std::string> ids;
  std::string active;
  friend bool operator==(const TabSet&, const TabSet&) = default;
};

TabSet tab_set_of(const AppState& app) {
  TabSet set{{}, app.active_tab_id};
  for (const auto& [id, tab] : app.tabs) set.ids.push_back(id);
  std::sort(set.ids.begin(), set.ids.end());
  return set;
}

std::string tab_list_text(const AppState& app) { return records::to_text(sorted_tab_infos(app)); }

// Runs a tab service under a sound lock. A failure that left the tabs in memory as they
// were is the job's error; one that came after a change (tabs.json not written) still
// hands back the list, so the window follows the tabs that scripts now edit.
template <class Change>
void run_tab_change(const ApiState& state, Change change, std::move_only_function<void(Result<TabChange>)> done) {
  run_state_job<TabChange>(
      state.app, kPoisonedLockText,
      [change = std::move(change)](AppState& app) mutable -> Result<TabChange> {
        const TabSet before = tab_set_of(app);
        TabChange out;
        out.status = change(app, out);
        if (out.not_found) return out;
        if (!out.status && tab_set_of(app) == before) return fail(out.status.error());
        out.list_json = tab_list_text(app);
        return out;
      },
      std::move(done));
}

// Both web-view events after a change, then the answer: the list with `status`, or 500 with
// the failed write's text.
void finish_tab_change(const ApiState& state, const Result<TabChange>& outcome, int status, std::string_view not_found,
                       net::Reply& reply) {
  if (!outcome) return reply(error_answer(500, outcome.error()));
  if (outcome->not_found) return reply(error_answer(404, not_found));
  emit_tabs_changed(state, outcome->list_json);
  emit_graph_changed(state);
  if (!outcome->status) return reply(error_answer(500, outcome->status.error()));
  reply(json_answer(status, outcome->list_json));
}

}  // namespace

void api_list_tabs(RouteRequest, ApiState state, net::Reply reply) {
  run_job<std::string>(
      [app = state.app]() -> Result<std::string> {
        (void)refresh_active_tab_dirty(*app, graph_hash_of, true);  // a poisoned lock is not reported
        return tab_list_text(*app->lock());
      },
      [reply = std::move(reply)](Result<std::string> outcome) mutable {
        reply(json_answer(200, outcome ? std::move(*outcome) : std::string("[]")));
      });
}

void api_create_tab(RouteRequest request, ApiState state, net::Reply reply) {
  auto body = http_readers::extract_body<CreateTabBody>(request.http, http_readers::kLocalApiBodyLimit);
  if (!body) return reply(rejection_answer(body.error()));
  std::string name = body->name.value_or(std::string(kDefaultTabName));
  std::string preset_id = body->preset_id.value_or(std::string(kBlankPresetId));
  run_tab_change(
      state,
      [name = std::move(name), preset_id = std::move(preset_id)](AppState& app, TabChange&) -> Status {
        TRY(open_tab_database(app, name, preset_id, graph_hash_of));
        return {};
      },
      [state, reply = std::move(reply)](const Result<TabChange>& outcome) mutable {
        finish_tab_change(state, outcome, 201, {}, reply);
      });
}

void api_activate_tab(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  std::string not_found = tab_not_found_text(*id);
  run_tab_change(
      state,
      [id = std::move(*id)](AppState& app, TabChange& out) -> Status {
        if (!app.tabs.contains(id)) {
          out.not_found = true;
          return {};
        }
        app.active_tab_id = id;
        return save_tabs_file(app);
      },
      [state, reply = std::move(reply), not_found = std::move(not_found)](const Result<TabChange>& outcome) mutable {
        finish_tab_change(state, outcome, 200, not_found, reply);
      });
}

void api_close_tab(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  auto query = http_readers::extract_query<CloseTabQuery>(request.http);
  if (!query) return reply(rejection_answer(query.error()));
  run_tab_change(
      state,
      [id = std::move(*id), delete_db = query->delete_db.value_or(false)](AppState& app, TabChange&) -> Status {
        return close_tab_database(app, id, delete_db);
      },
      [state, reply = std::move(reply)](const Result<TabChange>& outcome) mutable {
        finish_tab_change(state, outcome, 200, {}, reply);
      });
}

}  // namespace tes::http_api
