#pragma once
// Opening a TLS connection to a host, trusting what the TLS configuration trusts (the
// session's pinned certificate).
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>

#include "net/tls_socket.hpp"
#include "tls/tls_config.hpp"
#include "util/result.hpp"

namespace tes::net {

class EagerSocket;

template <class Stream>
using Dialled = std::move_only_function<void(Result<std::unique_ptr<Stream>>)>;

// Resolves the host, tries its addresses in turn, then makes the TLS handshake with `tls`,
// offering ALPN "http/1.1" alone and naming the host (SNI) when it is a DNS name. `done` is
// called once on `loop` with the stream or the failure's text ("session cert fingerprint
// mismatch" for another certificate than the pinned one). No time limit applies.
void dial_tls(boost::asio::any_io_executor loop, std::string host, std::string port, TlsConfig tls,
              Dialled<TlsSocket> done);
// The same over a net::EagerSocket (net/eager_socket.hpp), whose writes are gathered.
void dial_tls_eager(boost::asio::any_io_executor loop, std::string host, std::string port, TlsConfig tls,
                    Dialled<boost::asio::ssl::stream<EagerSocket>> done);

}  // namespace tes::net
