// HTTP/2 over TLS streams.
#include <boost/asio/ssl/stream.hpp>

#include "net/http2_connection.hpp"  // IWYU pragma: keep (defines the template instantiated here)
#include "net/upgrade.hpp"           // IWYU pragma: keep (TlsSocket)

namespace tes::net::detail {

template void start_http2<TlsSocket>(TlsSocket, std::string, std::shared_ptr<ServerShared>, std::size_t);

}  // namespace tes::net::detail
