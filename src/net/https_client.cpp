// One HTTPS connection per request, the answer's body passed on piece by piece as it arrives.
// The connection is an eager one (net/eager_socket.hpp): the host's TLS records come in a few
// large receives rather than one receive and a turn of the loop each.
#include "net/https_client.hpp"

#include <openssl/ssl.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "net/asio_runtime.hpp"
#include "net/eager_socket.hpp"
#include "net/http_message.hpp"
#include "net/tls_dial.hpp"
#include "tls/tls_config.hpp"
#include "util/result.hpp"
#include "util/string_room.hpp"

namespace tes::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// Bytes of one relayed piece at most.
constexpr std::size_t kPieceSize = 64uz * 1024;

class Exchange : public std::enable_shared_from_this<Exchange> {
 public:
  Exchange(asio::io_context::executor_type loop, http::request<http::string_body> request, std::shared_ptr<void> hold,
           HttpsAnswer done)
      : loop_(std::move(loop)), request_(std::move(request)), hold_(std::move(hold)), done_(std::move(done)) {
    parser_.body_limit(boost::none);
    // A HEAD answer announces a body it does not carry.
    if (request_.method() == http::verb::head) parser_.skip(true);
  }

  void start(std::string host, std::string port, TlsConfig tls) {
    dial_tls_eager(loop_, std::move(host), std::move(port), std::move(tls),
                   [self = shared_from_this()](Result<std::unique_ptr<EagerTlsSocket>> dialled) {
                     if (!dialled) return self->refuse(dialled.error());
                     self->stream_ = std::move(*dialled);
                     self->send();
                   });
  }

  // Reads the next piece of the host's body; nothing once it is complete or has broken off. A
  // piece takes what has already arrived, up to its size, but never waits for more.
  void read_piece(BodyStream::Deliver deliver) {
    if (!stream_ || parser_.is_done()) {
      close();
      return deliver(std::nullopt);
    }
    auto piece = std::make_shared<std::string>();
    resize_for_overwrite(*piece, kPieceSize);
    fill(std::move(piece), 0, std::move(deliver));
  }

  // Drops the connection to the host, on its own thread.
  void close() {
    if (!stream_) return;
    boost::system::error_code ignored;
    stream_->lowest_layer().close(ignored);
    stream_.reset();
  }

  const asio::io_context::executor_type& loop() const { return loop_; }
  bool on_own_thread() const { return loop_.running_in_this_thread(); }
  bool broken() const { return broken_; }

 private:
  // Reads into `piece` after its first `filled` bytes; passes it on once it is full, the
  // body is complete, or nothing more has arrived.
  void fill(std::shared_ptr<std::string> piece, std::size_t filled, BodyStream::Deliver deliver) {
    parser_.get().body().data = piece->data() + filled;
    parser_.get().body().size = piece->size() - filled;
    http::async_read_some(*stream_, buffer_, parser_,
                          [self = shared_from_this(), piece, deliver = std::move(deliver)](boost::system::error_code ec,
                                                                                           std::size_t) mutable {
                            if (ec == http::error::need_buffer) ec = {};
                            const std::size_t got = piece->size() - self->parser_.get().body().size;
                            // The body breaks off where the host's answer fails: what came before it still
                            // passes.
                            if (ec) {
                              self->broken_ = true;
                              self->close();
                            } else if (got < piece->size() && !self->parser_.is_done() && self->more_arrived())
                              return self->fill(std::move(piece), got, std::move(deliver));
                            if (got == 0) return ec ? deliver(std::nullopt) : self->read_piece(std::move(deliver));
                            piece->resize(got);
                            deliver(std::move(*piece));
                          });
  }

  // Bytes of the host's answer that can be read without waiting.
  bool more_arrived() {
    if (SSL_pending(stream_->native_handle()) > 0) return true;
    boost::system::error_code ec;
    return stream_->next_layer().available(ec) > 0 && !ec;
  }

  void send() {
    http::async_write(*stream_, request_, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      // The body is sent: its bytes, and what was held for them, go now, not with the answer.
      std::string().swap(self->request_.body());
      self->hold_.reset();
      if (ec) return self->refuse(ec.message());
      self->read_head();
    });
  }

  void read_head() {
    http::async_read_header(*stream_, buffer_, parser_,
                            [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                              if (ec) return self->refuse(ec.message());
                              self->answer();
                            });
  }

  void answer();

  void refuse(std::string why) {
    close();
    done_(fail(std::move(why)));
  }

  asio::io_context::executor_type loop_;
  http::request<http::string_body> request_;
  std::shared_ptr<void> hold_;  // the request's, until its body is sent
  HttpsAnswer done_;
  std::unique_ptr<EagerTlsSocket> stream_;
  beast::flat_buffer buffer_;
  http::response_parser<http::buffer_body> parser_;
  std::atomic<bool> broken_{false};
};

// The host's body as the answer's stream. The client going away drops the host's connection.
class HostBody final : public BodyStream {
 public:
  explicit HostBody(std::shared_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
  ~HostBody() override { cancel(); }

  // Read at once when asked on the exchange's own thread, else there.
  void next(Deliver deliver) override {
    if (exchange_->on_own_thread()) return exchange_->read_piece(std::move(deliver));
    asio::post(exchange_->loop(), [exchange = exchange_, deliver = std::move(deliver)]() mutable {
      exchange->read_piece(std::move(deliver));
    });
  }

  bool failed() const override { return exchange_->broken(); }

  void cancel() override {
    if (cancelled_.exchange(true)) return;
    asio::post(exchange_->loop(), [exchange = exchange_] { exchange->close(); });
  }

 private:
  std::shared_ptr<Exchange> exchange_;
  std::atomic<bool> cancelled_{false};
};

void Exchange::answer() {
  const auto& head = parser_.get();
  HttpResponse res;
  res.status = static_cast<int>(head.result_int());
  for (const auto& field : head) res.headers.push_back({std::string(field.name_string()), std::string(field.value())});
  if (parser_.is_done()) close();  // no body (HEAD, 204, 304, an empty one)
  else res.stream = std::make_shared<HostBody>(shared_from_this());
  done_(std::move(res));
}

}  // namespace

void send_https(std::string host, std::string port, TlsConfig tls, HttpRequest request, HttpsAnswer done) {
  http::request<http::string_body> out;
  out.version(11);
  out.method_string(request.method);
  out.target(request.target);
  for (const Header& h : request.headers) out.set(h.name, h.value);
  if (!request.body.empty()) {
    out.body() = std::move(request.body);
    out.prepare_payload();
  }
  out.keep_alive(false);

  // On the caller's loop when it runs on one (a forwarded request), so that each piece of the
  // answer is read where it is passed on.
  auto& loop = Runtime::get().this_or_next_io_context();
  auto exchange =
      std::make_shared<Exchange>(loop.get_executor(), std::move(out), std::move(request.hold), std::move(done));
  asio::post(loop, [exchange, host = std::move(host), port = std::move(port), tls = std::move(tls)]() mutable {
    exchange->start(std::move(host), std::move(port), std::move(tls));
  });
}

}  // namespace tes::net
