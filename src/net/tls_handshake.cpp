// The TLS handshake of a new connection, then the protocol that ALPN agreed: "h2", "http/1.1",
// or with none the one the client's first bytes show.
#include <openssl/ssl.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <boost/asio/ssl/stream.hpp>

#include "net/connection.hpp"
#include "net/sniffer.hpp"
#include "net/tls_socket.hpp"
#include "net/upgrade.hpp"

namespace tes::net::detail {

namespace {

namespace ssl = boost::asio::ssl;

// The handshake counts towards the first request's head time-out.
class TlsHandshake : public Connection {
 public:
  TlsHandshake(TlsSocket stream, std::shared_ptr<ServerShared> shared)
      : Connection(stream.get_executor()),
        stream_(std::move(stream)),
        shared_(std::move(shared)),
        head_deadline_(Clock::now() + shared_->options.head_timeout) {}

  ~TlsHandshake() override {
    if (id_) shared_->forget(*id_);
  }

  void start() {
    id_ = shared_->track(self_as<TlsHandshake>());
    if (!id_) return shut();  // full: closed at once
    wait_until(head_deadline_);
    stream_.async_handshake(ssl::stream_base::server,
                            [self = self_as<TlsHandshake>()](boost::system::error_code ec) { self->on_handshake(ec); });
  }

 private:
  void shut() override { close_stream(stream_); }

  void on_handshake(boost::system::error_code ec) {
    if (ec) return shut();  // a failed handshake closes quietly
    const unsigned char* name = nullptr;
    unsigned int size = 0;
    SSL_get0_alpn_selected(stream_.native_handle(), &name, &size);
    std::string_view protocol(reinterpret_cast<const char*>(name), name ? size : 0);
    auto id = *std::exchange(id_, std::nullopt);
    if (protocol == "h2") {
      start_http2(std::move(stream_), std::string(), std::move(shared_), id);
    } else if (protocol == "http/1.1") {
      start_http1(std::move(stream_), std::string(), std::move(shared_), id, head_deadline_);
    } else {
      std::make_shared<Sniffer<TlsSocket>>(std::move(stream_), std::move(shared_), head_deadline_)->start(id);
    }
  }

  TlsSocket stream_;
  std::shared_ptr<ServerShared> shared_;
  std::optional<std::size_t> id_;
  Clock::time_point head_deadline_;
};

}  // namespace

void start_tls(boost::asio::ip::tcp::socket socket, std::shared_ptr<ServerShared> shared) {
  auto stream = make_tls_socket(std::move(socket), shared->options.tls);
  std::make_shared<TlsHandshake>(std::move(stream), std::move(shared))->start();
}

}  // namespace tes::net::detail
