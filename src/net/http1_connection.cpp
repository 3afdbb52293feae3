// HTTP/1.1 over plain sockets.
#include "net/http1_connection.hpp"

#include "net/upgrade.hpp"

namespace tes::net {

// The default drops the connection.
void Upgrade::take_plain(boost::asio::ip::tcp::socket, HandOver) {}  // NOLINT(performance-unnecessary-value-param)

namespace detail {

template void start_http1<tcp::socket>(tcp::socket, std::string, std::shared_ptr<ServerShared>, std::size_t,
                                       Clock::time_point);

}  // namespace detail
}  // namespace tes::net
