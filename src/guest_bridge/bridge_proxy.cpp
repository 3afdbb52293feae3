// The guest bridge's forwarding: one HTTPS connection to the host per request, the answer's
// body passed on piece by piece as it arrives.
#include "guest_bridge/bridge_proxy.hpp"

#include <openssl/ssl.h>

#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "guest_bridge/host_url.hpp"
#include "guest_bridge/pinned_dial.hpp"
#include "net/asio_runtime.hpp"

namespace tes {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// The request headers that go up to the host, in this order.
constexpr std::string_view kForwardedHeaders[] = {"authorization", "content-type", "accept"};
// Bytes of one relayed piece at most.
constexpr std::size_t kPieceSize = 64uz * 1024;

class Forward : public std::enable_shared_from_this<Forward> {
 public:
  Forward(asio::any_io_executor loop, http::request<http::string_body> request, net::Reply reply)
      : loop_(std::move(loop)), request_(std::move(request)), reply_(std::move(reply)) {
    parser_.body_limit(boost::none);
    // A HEAD answer announces a body it does not carry.
    if (request_.method() == http::verb::head) parser_.skip(true);
  }

  void start(std::string host, std::string port, TlsConfig tls) {
    dial_pinned(loop_, std::move(host), std::move(port), std::move(tls),
                [self = shared_from_this()](Result<std::unique_ptr<TlsStream>> dialled) {
                  if (!dialled) return self->refuse(dialled.error());
                  self->stream_ = std::move(*dialled);
                  self->send();
                });
  }

  // Reads the next piece of the host's body; nothing once it is complete or has broken off. A
  // piece takes what has already arrived, up to its size, but never waits for more.
  void read_piece(net::BodyStream::Deliver deliver) {
    if (!stream_ || parser_.is_done()) {
      close();
      return deliver(std::nullopt);
    }
    auto piece = std::make_shared<std::string>();
    piece->resize_and_overwrite(kPieceSize, [](char*, std::size_t size) { return size; });
    fill(std::move(piece), 0, std::move(deliver));
  }

  // Drops the connection to the host, on its own thread.
  void close() {
    if (!stream_) return;
    boost::system::error_code ignored;
    stream_->next_layer().close(ignored);
    stream_.reset();
  }

  const asio::any_io_executor& loop() const { return loop_; }
  bool broken() const { return broken_; }

 private:
  // Reads into `piece` after its first `filled` bytes; passes it on once it is full, the
  // body is complete, or nothing more has arrived.
  void fill(std::shared_ptr<std::string> piece, std::size_t filled, net::BodyStream::Deliver deliver) {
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

  void refuse(const std::string& why) {
    close();
    reply_(bridge_failure(502, "bridge: " + why));
  }

  asio::any_io_executor loop_;
  http::request<http::string_body> request_;
  net::Reply reply_;
  std::unique_ptr<TlsStream> stream_;
  beast::flat_buffer buffer_;
  http::response_parser<http::buffer_body> parser_;
  std::atomic<bool> broken_{false};
};

// The host's body as the answer's stream. The client going away drops the host's connection.
class HostBody final : public net::BodyStream {
 public:
  explicit HostBody(std::shared_ptr<Forward> forward) : forward_(std::move(forward)) {}
  ~HostBody() override { cancel(); }

  void next(Deliver deliver) override {
    asio::post(forward_->loop(), [forward = forward_, deliver = std::move(deliver)]() mutable {
      forward->read_piece(std::move(deliver));
    });
  }

  bool failed() const override { return forward_->broken(); }

  void cancel() override {
    if (cancelled_.exchange(true)) return;
    asio::post(forward_->loop(), [forward = forward_] { forward->close(); });
  }

 private:
  std::shared_ptr<Forward> forward_;
  std::atomic<bool> cancelled_{false};
};

void Forward::answer() {
  const auto& head = parser_.get();
  net::HttpResponse res;
  res.status = static_cast<int>(head.result_int());
  for (std::string_view name :
       {"content-type", "cache-control", "content-disposition", "content-security-policy", "x-content-type-options"}) {
    auto found = head.find(name);
    if (found != head.end()) res.headers.push_back({std::string(found->name_string()), std::string(found->value())});
  }
  // Whatever the host sent, nothing it serves runs as script at the bridge's origin.
  net::make_file_answer_inert(res);
  if (parser_.is_done()) close();  // no body (HEAD, 204, 304, an empty one)
  else res.stream = std::make_shared<HostBody>(shared_from_this());
  reply_(std::move(res));
}

}  // namespace

net::HttpResponse bridge_failure(int status, std::string text) {
  net::HttpResponse res;
  res.status = status;
  res.headers.push_back({"content-type", "text/plain; charset=utf-8"});
  res.body = std::move(text);
  return res;
}

void bridge_proxy(const BridgeState& state, net::HttpRequest request, net::Reply reply) {
  if (request.body_too_large || request.body.size() > kBridgeBodyLimit)
    return reply(bridge_failure(400, "bridge: request body too large"));
  auto url = read_host_url("https://" + state.host + request.target);
  if (!url) return reply(bridge_failure(502, "bridge: " + url.error()));

  http::request<http::string_body> up;
  up.version(11);
  up.method_string(request.method);
  up.target(url->target);
  up.set(http::field::host, url->authority);
  for (auto name : kForwardedHeaders)
    if (const std::string* value = request.header(name)) up.set(name, *value);
  if (!request.body.empty()) {
    up.body() = std::move(request.body);
    up.prepare_payload();
  }
  up.keep_alive(false);

  auto& loop = net::Runtime::get().next_io_context();
  auto forward = std::make_shared<Forward>(loop.get_executor(), std::move(up), std::move(reply));
  asio::post(loop, [forward, url = std::move(*url), tls = state.tls]() mutable {
    forward->start(std::move(url.host), std::move(url.port), std::move(tls));
  });
}

}  // namespace tes
