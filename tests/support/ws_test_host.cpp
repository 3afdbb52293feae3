/*
 * Runs an HTTPS server whose handler records each request's target and either refuses it or
 * answers with an upgrade object that turns the socket into an echo session. A session is a chain
 * of asynchronous steps, each handler holding a shared pointer to it, so it lives as long as a
 * step is pending and is destroyed when the chain stops. Sessions, the request handler and the
 * host share one block of counters guarded by its mutex.
 */
#include "support/ws_test_host.hpp"

#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "net/upgrade.hpp"
#include "tls/session_certificate.hpp"
#include "tls/tls_config.hpp"

namespace tes::test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

class Echo : public std::enable_shared_from_this<Echo> {
 public:
  Echo(net::TlsSocket socket, std::shared_ptr<WsTestHost::Shared> shared)
      : ws_(std::move(socket)), shared_(std::move(shared)) {
    // Captures plain `this`: the stream is a member, so the callback cannot outlive the session,
    // and a shared pointer held here would keep the session alive for good.
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      std::lock_guard lock(shared_->mutex);
      if (kind == websocket::frame_type::ping) ++shared_->seen.pings;
      if (kind == websocket::frame_type::close) ++shared_->seen.close_messages;
    });
  }
  ~Echo() {
    // Runs when the last handler lets go, so `ended` can rise somewhat later than
    // `close_messages`.
    std::lock_guard lock(shared_->mutex);
    ++shared_->seen.ended;
  }

  void start(std::string bytes) {
    opening_ = std::move(bytes);
    // The server has already read these bytes off the socket, so the handshake takes them from
    // here instead of waiting for them to arrive.
    ws_.async_accept(asio::buffer(opening_), [self = shared_from_this()](boost::system::error_code ec) {
      if (!ec) self->read();
    });
  }

 private:
  void read() {
    // async_read appends; without clearing, "a" followed by "b" would be echoed as "ab".
    buffer_.clear();
    ws_.async_read(buffer_, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      // No further step is started, which releases the session. A close from the peer ends here
      // too.
      if (ec) return;
      const std::string text = beast::buffers_to_string(self->buffer_.data());
      // Only the text message counts as a command; a binary "bye" is echoed.
      if (self->ws_.got_text() && text == "bye") {
        self->ws_.async_close(websocket::close_code::normal, [self](boost::system::error_code) {});
        return;
      }
      if (self->ws_.got_text() && text == "ping me") {
        self->ws_.async_ping({}, [self](boost::system::error_code ec) {
          if (ec) return;
          // Sent after the ping completes, so a client that has read "pinged" has already met the
          // ping. The text is a member because the write only borrows it.
          self->reply = "pinged";
          self->ws_.text(true);
          self->ws_.async_write(asio::buffer(self->reply), [self](boost::system::error_code ec, std::size_t) {
            if (!ec) self->read();
          });
        });
        return;
      }
      self->ws_.text(self->ws_.got_text());
      // Writes straight from the read buffer; the next read, which clears it, starts once this
      // write is done.
      self->ws_.async_write(self->buffer_.data(), [self](boost::system::error_code ec, std::size_t) {
        if (!ec) self->read();
      });
    });
  }

  websocket::stream<net::TlsSocket> ws_;
  std::shared_ptr<WsTestHost::Shared> shared_;
  std::string opening_;
  std::string reply;
  beast::flat_buffer buffer_;
};

class EchoTaker final : public net::Upgrade {
 public:
  explicit EchoTaker(std::shared_ptr<WsTestHost::Shared> shared) : shared_(std::move(shared)) {}
  void take_tls(net::TlsSocket socket, net::HandOver request) override {
    // The session must be owned by a shared_ptr before start calls shared_from_this; afterwards
    // its pending handler keeps it alive.
    std::make_shared<Echo>(std::move(socket), shared_)->start(std::move(request.bytes));
  }

 private:
  std::shared_ptr<WsTestHost::Shared> shared_;
};

}  // namespace

WsTestHost::WsTestHost() {
  auto identity = generate_session_certificate("127.0.0.1");
  // Any failed setup step throws, so a constructed host has a running server.
  if (!identity) throw std::runtime_error(identity.error());
  fingerprint_ = identity->fingerprint;
  net::HttpServerOptions options;
  auto tls = session_server_config(identity->certificate, identity->private_key);
  if (!tls) throw std::runtime_error(tls.error());
  options.tls = *tls;
  // Port 0 lets the system pick a free port, which port() then reports.
  auto server = net::HttpServer::bind("127.0.0.1", 0, options);
  if (!server) throw std::runtime_error(server.error());
  server_ = std::move(*server);
  server_->start([shared = shared_](net::HttpRequest request, net::Reply reply) {
    {
      // The inner block frees the mutex before the reply is made.
      std::lock_guard lock(shared->mutex);
      shared->seen.targets.push_back(request.target);
    }
    net::HttpResponse res;
    auto query = request.query();
    // "token=T" is 7 characters, so index 7 must be the end or '&': "token=T&x=1" passes, while
    // "token=TX" and "x=1&token=T" get 401.
    if (request.path() != "/ws" || !query || !query->starts_with("token=T") ||
        (query->size() > 7 && (*query)[7] != '&')) {
      res.status = 401;
      res.headers.push_back({"content-type", "application/json"});
      res.body = R"({"error":"Valid session token required."})";
      return reply(std::move(res));
    }
    res.status = 426;
    res.upgrade = std::make_shared<EchoTaker>(shared);
    reply(std::move(res));
  });
}

WsTestHost::~WsTestHost() { server_->stop(); }

WsTestHost::Seen WsTestHost::seen() const {
  // Returns a copy, so the caller can inspect it without the lock while sessions go on counting.
  std::lock_guard lock(shared_->mutex);
  return shared_->seen;
}

}  // namespace tes::test
