#pragma once
// A TLS WebSocket host with a session certificate on 127.0.0.1 port 0, served by the HTTP
// server: `/ws` with the query token "T" is taken over and echoes every message with its
// type; any other request gets 401. It keeps what it saw. The text "ping me" makes it send a
// ping, then "pinged"; "bye" makes it close.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/http_server.hpp"

namespace tes::test {

class WsTestHost {
 public:
  WsTestHost();
  ~WsTestHost();

  std::uint16_t port() const { return server_->port(); }
  std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
  const std::string& fingerprint() const { return fingerprint_; }

  struct Seen {
    std::vector<std::string> targets;  // of every request, in arrival order
    int pings = 0;                     // pings that reached the host
    int close_messages = 0;            // close messages that reached the host
    int ended = 0;                     // WebSocket connections that have ended
  };
  Seen seen() const;

  struct Shared {
    std::mutex mutex;
    Seen seen;
  };

 private:
  std::string fingerprint_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::unique_ptr<net::HttpServer> server_;
};

}  // namespace tes::test
