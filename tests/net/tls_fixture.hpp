#pragma once
// A server on 127.0.0.1 port 0, over TLS with a fresh session certificate or plain, whose
// handler answers "/echo" with the protocol, target and body size, "/stream" with an endless
// event stream of heartbeats, and anything else like "/echo".
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "net/http_server.hpp"
#include "tls/session_certificate.hpp"
#include "tls/tls_config.hpp"

namespace tes::test {

// A stream that never ends, so only its heartbeats are written.
class EndlessStream : public net::BodyStream {
 public:
  void next(Deliver deliver) override { held_ = std::move(deliver); }

 private:
  Deliver held_;
};

class TlsServerFixture : public ::testing::Test {
 protected:
  TlsServerFixture() {
    auto identity = generate_session_certificate("127.0.0.1");
    EXPECT_TRUE(identity);
    auto config = session_server_config(identity->certificate, identity->private_key);
    EXPECT_TRUE(config);
    server_config = *config;
    pinned = pinned_client_config(identity->fingerprint);
  }

  net::HttpServerOptions tls_options(net::HttpServerOptions base = {}) {
    base.tls = server_config;
    return base;
  }

  void start(net::HttpServerOptions options, net::HeadCheck check = nullptr, std::uint16_t at = 0) {
    auto bound = net::HttpServer::bind("127.0.0.1", at, options);
    ASSERT_TRUE(bound) << bound.error();
    server = std::move(*bound);
    server->start([this](net::HttpRequest req, net::Reply reply) { answer(std::move(req), std::move(reply)); },
                  std::move(check));
    port = server->port();
  }

  virtual void answer(net::HttpRequest req, net::Reply reply) {
    ++handled;
    net::HttpResponse res;
    if (req.path() == "/stream") {
      res.stream = std::make_shared<EndlessStream>();
      res.heartbeat_interval = std::chrono::milliseconds(50);
      res.heartbeat = ":\n\n";
    }
    res.body = "v" + std::to_string(req.http_version) + " " + req.target + " body=" + std::to_string(req.body.size());
    reply(std::move(res));
  }

  TlsConfig server_config;
  TlsConfig pinned;
  std::unique_ptr<net::HttpServer> server;
  std::uint16_t port = 0;
  std::atomic<int> handled{0};
};

}  // namespace tes::test
