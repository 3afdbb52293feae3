#pragma once
// The cheapest relay there is, as a floor beside the bridge's figures: a TCP proxy on
// 127.0.0.1 port 0 that copies bytes to 127.0.0.1:`target` as they come, both ways, with no
// TLS end and no WebSocket parsing. Each connection stays on one of the runtime's loops, as
// the bridge's do; the accepted side gets no-delay as the bridge's server gives it. Either
// side ending ends both.
#include <array>
#include <cstdint>
#include <future>
#include <memory>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "net/asio_runtime.hpp"

namespace tes::bench {

class TcpByteProxy {
 public:
  explicit TcpByteProxy(std::uint16_t target) : target_(boost::asio::ip::make_address("127.0.0.1"), target) {
    const tcp::endpoint any(boost::asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(any.protocol());
    acceptor_.bind(any);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    boost::asio::post(acceptor_.get_executor(), [this] { accept(); });
  }
  ~TcpByteProxy() {
    std::promise<void> closed;
    boost::asio::post(acceptor_.get_executor(), [&] {
      acceptor_.close();
      closed.set_value();
    });
    closed.get_future().wait();
  }
  TcpByteProxy(const TcpByteProxy&) = delete;
  TcpByteProxy& operator=(const TcpByteProxy&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  using tcp = boost::asio::ip::tcp;

  class Link : public std::enable_shared_from_this<Link> {
   public:
    explicit Link(tcp::socket local) : local_(std::move(local)), remote_(local_.get_executor()) {}

    void start(const tcp::endpoint& target) {
      boost::system::error_code ignored;
      local_.set_option(tcp::no_delay(true), ignored);
      remote_.async_connect(target, [self = shared_from_this()](boost::system::error_code ec) {
        if (ec) return self->end();
        self->pump(self->local_, self->remote_, self->up_);
        self->pump(self->remote_, self->local_, self->down_);
      });
    }

   private:
    // One direction: whatever has come is written on whole before the next read.
    void pump(tcp::socket& from, tcp::socket& to, std::array<char, 65536>& buffer) {
      from.async_read_some(boost::asio::buffer(buffer), [self = shared_from_this(), &from, &to, &buffer](
                                                            boost::system::error_code ec, std::size_t n) {
        if (ec) return self->end();
        boost::asio::async_write(to, boost::asio::buffer(buffer.data(), n),
                                 [self, &from, &to, &buffer](boost::system::error_code ec, std::size_t) {
                                   if (ec) return self->end();
                                   self->pump(from, to, buffer);
                                 });
      });
    }

    void end() {
      boost::system::error_code ignored;
      local_.close(ignored);
      remote_.close(ignored);
    }

    tcp::socket local_;
    tcp::socket remote_;
    std::array<char, 65536> up_{};
    std::array<char, 65536> down_{};
  };

  void accept() {
    acceptor_.async_accept(net::Runtime::get().next_io_context(),
                           [this](boost::system::error_code ec, tcp::socket socket) {
                             if (!acceptor_.is_open()) return;
                             if (!ec) {
                               // Start on the socket's own loop; it stays there.
                               auto loop = socket.get_executor();
                               auto link = std::make_shared<Link>(std::move(socket));
                               boost::asio::post(loop, [link, target = target_] { link->start(target); });
                             }
                             accept();
                           });
  }

  tcp::endpoint target_;
  std::uint16_t port_ = 0;
  tcp::acceptor acceptor_{net::Runtime::get().next_io_context()};
};

}  // namespace tes::bench
