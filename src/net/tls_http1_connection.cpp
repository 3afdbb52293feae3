// HTTP/1.1 over TLS streams.
#include <boost/asio/ssl/stream.hpp>

#include "net/http1_connection.hpp"  // IWYU pragma: keep (defines the template instantiated here)
#include "net/upgrade.hpp"

namespace tes::net {

// The default drops the connection.
void Upgrade::take_tls(TlsSocket, HandOver) {}  // NOLINT(performance-unnecessary-value-param)

namespace detail {

template void start_http1<TlsSocket>(TlsSocket, std::string, std::shared_ptr<ServerShared>, std::size_t,
                                     Clock::time_point);

}  // namespace detail
}  // namespace tes::net
