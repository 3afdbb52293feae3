#pragma once
// Blocking jobs that hold the AppState lock for their whole run.
#include <string>

#include "app/tabs.hpp"
#include "http_api/api_state.hpp"
#include "http_api/handler_frame.hpp"

namespace tes::http_api {

inline constexpr std::string_view kDbLockPoisoned = "DB lock poisoned";

// Runs `job` on the blocking pool with AppState locked from its start to its answer; a
// poisoned lock ends it at once with `lock_text`. `done` gets the outcome on the pool.
template <class T>
void run_state_job(std::shared_ptr<SharedAppState> app, std::string_view lock_text,
                   std::move_only_function<Result<T>(AppState&)> job, std::move_only_function<void(Result<T>)> done) {
  run_job<T>(
      [app = std::move(app), lock_text = std::string(lock_text), job = std::move(job)]() mutable -> Result<T> {
        auto guard = app->lock();
        if (guard.poisoned()) return fail(lock_text);
        return job(*guard);
      },
      std::move(done));
}

// A job on the active tab's database: "DB lock poisoned" for a poisoned lock, then
// "No active tab" when there is none.
template <class T>
void run_graph_job(const ApiState& state, std::move_only_function<Result<T>(db::Connection&, AppState&)> job,
                   std::move_only_function<void(Result<T>)> done) {
  run_state_job<T>(
      state.app, kDbLockPoisoned,
      [job = std::move(job)](AppState& app) mutable -> Result<T> {
        db::Connection* conn = TRY(active_connection(app));
        return job(*conn, app);
      },
      std::move(done));
}

}  // namespace tes::http_api
