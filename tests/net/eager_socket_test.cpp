#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "net/eager_socket.hpp"

namespace tes::net {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

TEST(EagerSocket, AWriteTheKernelTakesIsDoneAtOnceAndALargerOneWaitsForTheReader) {
  asio::io_context loop;
  tcp::acceptor acceptor(loop, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  tcp::socket client(loop);
  client.connect(acceptor.local_endpoint());
  tcp::socket server = acceptor.accept();
  EagerSocket eager(std::move(client));

  bool small_done = false;
  asio::async_write(eager, asio::buffer(std::string_view("hi")),
                    [&](boost::system::error_code ec, std::size_t n) { small_done = !ec && n == 2; });
  EXPECT_TRUE(small_done);  // without the loop having run

  // More than the socket buffers hold while nobody reads: the rest goes as the peer reads.
  std::string large(16uz * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  bool large_done = false;
  asio::async_write(eager, asio::buffer(large),
                    [&](boost::system::error_code ec, std::size_t n) { large_done = !ec && n == large.size(); });
  EXPECT_FALSE(large_done);
  std::string got(2 + large.size(), '\0');
  std::thread reader([&] { asio::read(server, asio::buffer(got)); });
  loop.run();
  reader.join();
  EXPECT_TRUE(large_done);
  EXPECT_TRUE(got == "hi" + large);
}

}  // namespace
}  // namespace tes::net
