// HTTP/2 over TLS streams.
#include <boost/asio/ssl/stream.hpp>

#include "net/http2_connection.hpp"
#include "net/upgrade.hpp"

namespace tes::net::detail {

template void start_http2<TlsSocket>(TlsSocket, std::string, std::shared_ptr<ServerShared>, std::size_t);

}  // namespace tes::net::detail
