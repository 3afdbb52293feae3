#include "app/setup_app.hpp"

#include "app/crash_log.hpp"
#include "app/data_folder.hpp"
#include "http_api/serve_local_api.hpp"

namespace tes {

Status setup_app(AppHandle app) {
  // 1. The data folder, private to the user.
  auto data = TRY(data_folder_path());
  TRY(create_folders(data, 0700));
  // 2. The crash log: `logs` may fail; the hook is installed all the same.
  auto logs = data / "logs";
  (void)create_folders(logs);
  install_crash_log_hook(logs / "crash.log");
  // 3. The workspace folder.
  auto projects = data / "projects";
  TRY(create_folders(projects));

  app.states.registered = true;
  // 13. The local API, detached; it reports binding on the standard error stream.
  serve_local_api(app.events, 57321);
  return {};
}

}  // namespace tes
