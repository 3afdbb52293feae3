#include "session/session_server.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/session_slot.hpp"
#include "http_api/router.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_server.hpp"
#include "session/presence_channel.hpp"
#include "session/session_layers.hpp"
#include "session/session_routes.hpp"
#include "tls/tls_config.hpp"

namespace tes::session {

namespace {

class RunningSession final : public RunningTask {
 public:
  RunningSession(std::unique_ptr<net::HttpServer> server, std::shared_ptr<PresenceChannel> presence)
      : server_(std::move(server)), presence_(std::move(presence)) {}
  // Closes the listener and every connection, the presence sockets too.
  void cancel() override {
    server_->stop();
    if (presence_) presence_->close();
  }

 private:
  std::unique_ptr<net::HttpServer> server_;
  std::shared_ptr<PresenceChannel> presence_;
};

void log_line(const std::string& line) {
  std::string text = "[Tessarin session] " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

net::HttpServerOptions session_server_options(TlsConfig tls) {
  net::HttpServerOptions options;
  options.body_limit = http_readers::kSessionBodyLimit;
  options.connection_body_limit = http_readers::kSessionBodyLimit;
  // Four whole uploads at once.
  options.server_body_limit = 4 * http_readers::kSessionBodyLimit;
  // Bodies of up to 64 MiB come over the LAN: five minutes for one (about 220 kB/s).
  options.body_timeout = std::chrono::minutes(5);
  options.tls = std::move(tls);
  return options;
}

std::unique_ptr<RunningTask> serve_session(SessionServerInputs inputs) {
  const bool editor = is_editor_role(inputs.role);
  auto routes = session_router(inputs.state, inputs.role, inputs.presence_rate);
  // Bodies are read for the role's routes that take one, and dropped for every other request.
  auto takes_body = http_api::serve_router(routes).takes_body;
  auto handler = session_layers(inputs.state, inputs.token, std::move(routes));
  inputs.server->start(std::move(handler), session_head_check(inputs.token), std::move(takes_body));
  log_line("Hosting (" + std::string(editor ? "editor" : "read-only") + ", TLS) on " + inputs.address);
  return std::make_unique<RunningSession>(std::move(inputs.server), inputs.state.presence);
}

}  // namespace tes::session
