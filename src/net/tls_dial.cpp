/*
 * Opens a client TLS connection as a chain of asynchronous steps: resolve, connect, handshake.
 * Each pending handler holds a shared pointer to the dial, which keeps it alive between steps. The
 * first error, or the finished stream, goes to the caller's callback through `finish`, and no
 * further step starts after that.
 */
#include "net/tls_dial.hpp"

#include <openssl/ssl.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include <boost/asio/connect.hpp>

#include "net/eager_socket.hpp"
#include "net/tls_socket.hpp"
#include "net/upgrade.hpp"
#include "tls/tls_config.hpp"
#include "util/result.hpp"

namespace tes::net {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// ALPN in wire form: the host prefers "h2", which would take the HTTP/1.1 client's and the
// WebSocket upgrade's place.
constexpr unsigned char kHttp1Alpn[] = {8, 'h', 't', 't', 'p', '/', '1', '.', '1'};

// Must already be owned by a shared_ptr when `start` is called, since the steps use
// `shared_from_this`.
template <class Stream>
class Dial : public std::enable_shared_from_this<Dial<Stream>> {
 public:
  Dial(asio::any_io_executor loop, std::string host, std::string port, TlsConfig tls, Dialled<Stream> done)
      : resolver_(loop),
        loop_(std::move(loop)),
        host_(std::move(host)),
        port_(std::move(port)),
        tls_(std::move(tls)),
        done_(std::move(done)) {}

  void start() {
    // An address given as numbers needs no lookup, which would go through the resolver's own
    // thread and back.
    boost::system::error_code ec;
    const asio::ip::address address = asio::ip::make_address(host_, ec);
    std::uint16_t port = 0;
    const auto [end, parsed] = std::from_chars(port_.data(), port_.data() + port_.size(), port);
    // The whole port must be a number that fits 16 bits: "443" connects directly, while "https"
    // fails to parse, "443x" stops before its end and "70000" is out of range, so these go to the
    // resolver.
    if (!ec && parsed == std::errc() && end == port_.data() + port_.size())
      return connect(tcp::resolver::results_type::create(tcp::endpoint(address, port), host_, port_));
    resolver_.async_resolve(
        host_, port_,
        [self = this->shared_from_this()](boost::system::error_code ec, const tcp::resolver::results_type& found) {
          if (ec) return self->finish(fail(ec.message()));
          self->connect(found);
        });
  }

 private:
  void connect(const tcp::resolver::results_type& found) {
    // The two factories return different stream types, so the choice is made at compile time and
    // the other branch is discarded.
    if constexpr (std::is_same_v<Stream, EagerTlsSocket>) {
      stream_ = std::make_unique<Stream>(make_eager_tls_socket(tcp::socket(loop_), tls_));
    } else {
      stream_ = std::make_unique<Stream>(make_tls_socket(tcp::socket(loop_), tls_));
    }
    asio::async_connect(stream_->lowest_layer(), found,
                        [self = this->shared_from_this()](boost::system::error_code ec, const tcp::endpoint&) {
                          if (ec) return self->finish(fail(ec.message()));
                          self->handshake();
                        });
  }

  void handshake() {
    // The server name and the ALPN list are sent in the ClientHello, so both must be set before
    // the handshake starts.
    SSL* ssl = stream_->native_handle();
    if (auto named = set_server_name(ssl, host_); !named) return finish(fail(named.error()));
    // Zero is success here.
    if (SSL_set_alpn_protos(ssl, kHttp1Alpn, sizeof kHttp1Alpn) != 0) return finish(fail("couldn't offer http/1.1"));
    stream_->async_handshake(asio::ssl::stream_base::client,
                             [self = this->shared_from_this()](boost::system::error_code ec) {
                               if (ec) return self->finish(fail(pinned_failure_text(ec.message())));
                               self->finish(std::move(self->stream_));
                             });
  }

  // Each path ends here once. After a failure `stream_`, if it was made, stays behind and is
  // destroyed with the dial.
  void finish(Result<std::unique_ptr<Stream>> outcome) { done_(std::move(outcome)); }

  // Declared before `loop_` because members are initialised in this order: the resolver copies the
  // executor before `loop_` moves it away.
  tcp::resolver resolver_;
  asio::any_io_executor loop_;
  std::string host_;
  std::string port_;
  TlsConfig tls_;
  Dialled<Stream> done_;
  std::unique_ptr<Stream> stream_;
};

}  // namespace

void dial_tls(asio::any_io_executor loop, std::string host, std::string port, TlsConfig tls, Dialled<TlsSocket> done) {
  // This temporary pointer goes at the end of the statement; a dial still under way is then owned
  // by its pending handler.
  std::make_shared<Dial<TlsSocket>>(std::move(loop), std::move(host), std::move(port), std::move(tls), std::move(done))
      ->start();
}

void dial_tls_eager(asio::any_io_executor loop, std::string host, std::string port, TlsConfig tls,
                    Dialled<EagerTlsSocket> done) {
  std::make_shared<Dial<EagerTlsSocket>>(std::move(loop), std::move(host), std::move(port), std::move(tls),
                                         std::move(done))
      ->start();
}

}  // namespace tes::net
