#pragma once
// Opening a TLS connection to the host, trusting only its pinned certificate.
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>

#include "net/tls_socket.hpp"
#include "tls/tls_config.hpp"
#include "util/result.hpp"

namespace tes {

namespace net {
class EagerSocket;
}  // namespace net

using TlsStream = net::TlsSocket;
template <class Stream>
using DialledAs = std::move_only_function<void(Result<std::unique_ptr<Stream>>)>;
using Dialled = DialledAs<TlsStream>;

// Resolves the host, tries its addresses in turn, then makes the TLS handshake with the pinned
// configuration, offering ALPN "http/1.1" alone and naming the host (SNI) when it is a DNS name.
// `done` is called once on `loop` with the stream or the failure's text ("session cert
// fingerprint mismatch" for another certificate). No time limit applies.
void dial_pinned(boost::asio::any_io_executor loop, std::string host, std::string port, TlsConfig tls, Dialled done);
// The same over a net::EagerSocket (net/eager_socket.hpp), whose writes are tried at once.
void dial_pinned_eager(boost::asio::any_io_executor loop, std::string host, std::string port, TlsConfig tls,
                       DialledAs<boost::asio::ssl::stream<net::EagerSocket>> done);

}  // namespace tes
