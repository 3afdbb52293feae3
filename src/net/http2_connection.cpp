// HTTP/2 over plain sockets.
#include "net/http2_connection.hpp"

namespace tes::net::detail {

template void start_http2<tcp::socket>(tcp::socket, std::string, std::shared_ptr<ServerShared>, std::size_t);

}  // namespace tes::net::detail
