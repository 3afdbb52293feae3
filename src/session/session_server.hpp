#pragma once
// The hosted-session server: the role's routes behind the session layers, served over TLS
// with the session's certificate on a listener bound by `start_host_session`.
#include <memory>
#include <optional>
#include <string>

#include "app/session_slot.hpp"
#include "http_api/api_state.hpp"
#include "net/http_server.hpp"
#include "session/presence_rate.hpp"
#include "tls/tls_config.hpp"

namespace tes::session {

// The server's transport settings: bodies of 64 MiB (also what one HTTP/2 connection holds),
// five minutes for one to arrive, the session's TLS configuration.
net::HttpServerOptions session_server_options(TlsConfig tls);

struct SessionServerInputs {
  // Carries the session's own state: the handlers serve the hosted session.
  http_api::ApiState state;
  std::string token;  // trimmed
  std::string role;   // as the host gave it
  // Bound with session_server_options, not yet serving.
  std::unique_ptr<net::HttpServer> server;
  // The listening address as text, for the log line.
  std::string address;
  // What each presence peer may send (none: no limit).
  std::optional<PresenceRate> presence_rate = kPresenceRate;
};

// Starts serving and writes "[Tessarin session] Hosting (editor|read-only, TLS) on ADDRESS"
// to the standard error stream. Cancelling the handle closes the listener and every
// connection the session accepted, and writes nothing.
std::unique_ptr<RunningTask> serve_session(SessionServerInputs inputs);

}  // namespace tes::session
