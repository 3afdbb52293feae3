#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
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

// What has arrived is taken in one receive and handed out to small reads in place, in order;
// a read that finds nothing waits on the loop for the next bytes, and the peer's end ends it.
TEST_F(EagerSocketTest, SmallReadsTakeWhatHasArrivedInPlaceAndThenWait) {
  std::string sent;
  for (int i = 0; i < 2000; ++i) sent += "piece " + std::to_string(i) + ";";
  asio::write(server, asio::buffer(sent));
  while (eager.next_layer().available() < sent.size()) std::this_thread::yield();

  // Reads of 7 bytes, each done before the call returns, without the loop having run.
  std::string got;
  bool waiting = false;
  while (got.size() < sent.size() && !waiting) {
    char piece[7];
    waiting = true;
    eager.async_read_some(asio::buffer(piece), [&](boost::system::error_code ec, std::size_t n) {
      waiting = false;
      if (!ec) got.append(piece, n);
    });
  }
  EXPECT_FALSE(waiting);
  EXPECT_EQ(got, sent);
  boost::system::error_code ec;
  EXPECT_EQ(eager.available(ec), 0u);

  // Nothing has arrived: the read waits for the peer's next bytes, then for its end.
  char piece[16];
  std::string later;
  boost::system::error_code end;
  std::function<void()> read_on = [&] {
    eager.async_read_some(asio::buffer(piece), [&](boost::system::error_code ec, std::size_t n) {
      if (ec) return void(end = ec);
      later.append(piece, n);
      read_on();
    });
  };
  read_on();
  EXPECT_TRUE(later.empty());
  std::thread writer([&] {
    asio::write(server, asio::buffer(std::string_view("late bytes")));
    server.shutdown(tcp::socket::shutdown_send);
  });
  loop.run();
  writer.join();
  EXPECT_EQ(later, "late bytes");
  EXPECT_EQ(end, asio::error::eof);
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
