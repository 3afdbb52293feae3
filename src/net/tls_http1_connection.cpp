// HTTP/1.1 over TLS streams.
#include <boost/asio/ssl/stream.hpp>

#include "net/http1_connection.hpp"

namespace tes::net {

void Upgrade::take_tls(TlsSocket, HandOver) {}

namespace detail {

template void start_http1<TlsSocket>(TlsSocket, std::string, std::shared_ptr<ServerShared>, std::size_t,
                                     Clock::time_point);

}  // namespace detail
}  // namespace tes::net
