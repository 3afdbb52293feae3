/*
 * Gives guard_requests a callback that reads api_config.json afresh under the AppState lock, so a
 * changed switch or token applies from its next call.
 */
#include "http_api/guard_local_api.hpp"

#include "app/config_files.hpp"

namespace tes::http_api {

ApiAccess current_api_config(SharedAppState& app) {
  auto guard = app.lock();
  auto config = load_api_config(guard->projects_dir);
  return {config.enabled, std::move(config.token)};
}

net::Handler guard_local_api(ApiState state, std::uint16_t port, net::Handler next) {
  return guard_requests(port, [app = state.app] { return current_api_config(*app); }, std::move(next));
}

}  // namespace tes::http_api
