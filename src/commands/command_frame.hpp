#pragma once
// The frame of every graph command: lock AppState (a poisoned lock answers its text and
// nothing else happens), take the active tab's connection ("No active tab"), run the body
// and build its answer while the lock is still held.
#include <string_view>
#include <type_traits>

#include "app/app_state.hpp"
#include "app/tabs.hpp"
#include "db/sqlite.hpp"

namespace tes {

template <class F>
auto on_active_graph(SharedAppState& state, F&& body) -> std::invoke_result_t<F, db::Connection&> {
  auto guard = TRY(state.lock_sound());
  db::Connection* conn = TRY(active_connection(*guard));
  return body(*conn);
}

// The frame around one statement whose answer is nothing.
template <class... A>
Status execute_on_active_graph(SharedAppState& state, std::string_view sql, const A&... params) {
  return on_active_graph(state, [&](db::Connection& conn) -> Status {
    TRY(conn.execute(sql, params...));
    return {};
  });
}

}  // namespace tes
