#include "http_api/serve_local_api.hpp"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "http_api/local_api_server.hpp"

namespace tes {
namespace {

void log_line(const std::string& line) {
  std::string text = "[Tessarin API] " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void serve_local_api(EventSink& events, std::shared_ptr<SharedAppState> app,
                     std::shared_ptr<ChangeBus> change_bus, std::uint16_t port) {
  std::string address = "127.0.0.1:" + std::to_string(port);
  auto server = http_api::start_local_api(http_api::ApiState{&events, std::move(app), std::move(change_bus)}, port);
  if (!server) {
    log_line("Failed to bind on " + address + ": " + server.error());
    return;
  }
  // The configured address, also for port 0.
  log_line("Listening on http://" + address);
  // Nothing stops the server: it ends with the process. It stays reachable from a list that
  // is never destroyed, so leak checkers do not count it.
  static auto* running = new std::vector<net::HttpServer*>;
  static std::mutex running_mutex;
  std::lock_guard lock(running_mutex);
  running->push_back(server->release());
}

}  // namespace tes
