#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/role.hpp>

#include "net/eager_socket.hpp"

namespace tes::net {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// An eager socket on one loop, connected to a plain socket that the test reads.
class EagerSocketTest : public ::testing::Test {
 protected:
  asio::io_context loop;
  tcp::acceptor acceptor{loop, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  tcp::socket server{loop};
  EagerSocket eager{connected()};

 private:
  // The client's end, once `server` has accepted it.
  tcp::socket connected() {
    tcp::socket client(loop);
    client.connect(acceptor.local_endpoint());
    server = acceptor.accept();
    return client;
  }
};

TEST_F(EagerSocketTest, AWriteTheKernelTakesIsDoneAtOnceAndALargerOneWaitsForTheReader) {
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

// What one turn of the loop writes goes to the kernel in one send, in order, once the turn is
// over: the peer finds nothing before, and all of it in one read after.
TEST_F(EagerSocketTest, TheWritesOfOneTurnGoOutTogether) {
  std::vector<std::string> texts;
  std::string all;
  for (int i = 0; i < 100; ++i) all += texts.emplace_back("message " + std::to_string(i) + ";");
  int done = 0;
  for (const std::string& text : texts)
    asio::async_write(eager, asio::buffer(text), [&done, &text](boost::system::error_code ec, std::size_t n) {
      done += !ec && n == text.size() ? 1 : 0;
    });
  EXPECT_EQ(done, 100);  // each without the loop having run
  EXPECT_EQ(server.available(), 0u);
  loop.poll();
  std::string got(all.size() + 64, '\0');
  got.resize(server.read_some(asio::buffer(got)));
  EXPECT_EQ(got, all);
}

// A WebSocket server closing over it sends what was written before the socket's end.
TEST_F(EagerSocketTest, TeardownSendsWhatWasWrittenFirst) {
  asio::async_write(eager, asio::buffer(std::string_view("bye")), [](boost::system::error_code, std::size_t) {});
  bool torn_down = false;
  async_teardown(boost::beast::role_type::server, eager, [&](boost::system::error_code) { torn_down = true; });
  std::string got;
  std::thread reader([&] {
    boost::system::error_code ec;
    asio::read(server, asio::dynamic_buffer(got), ec);  // until the client's end
    server.close();
  });
  loop.run();
  reader.join();
  EXPECT_TRUE(torn_down);
  EXPECT_EQ(got, "bye");
}

}  // namespace
}  // namespace tes::net
