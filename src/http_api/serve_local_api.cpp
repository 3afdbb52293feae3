#include "http_api/serve_local_api.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace tes {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

void log_line(const std::string& line) {
  std::string text = "[Tessarin API] " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Accepts connections until the process ends; routes come with the full server.
void accept_loop(tcp::acceptor& acceptor) {
  acceptor.async_accept([&acceptor](boost::system::error_code ec, tcp::socket socket) {
    if (ec) {
      log_line("Server error: " + ec.message());
      return;
    }
    socket.close();
    accept_loop(acceptor);
  });
}

}  // namespace

void serve_local_api(EventSink&, std::shared_ptr<SharedAppState>, std::uint16_t port) {
  std::thread([port] {
    asio::io_context io;
    tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
    std::string address = "127.0.0.1:" + std::to_string(port);
    tcp::acceptor acceptor(io);
    boost::system::error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      log_line("Failed to bind on " + address + ": " + ec.message());
      return;
    }
    auto bound = acceptor.local_endpoint(ec);
    if (!ec) address = "127.0.0.1:" + std::to_string(bound.port());
    log_line("Listening on http://" + address);
    accept_loop(acceptor);
    io.run();
  }).detach();
}

}  // namespace tes
