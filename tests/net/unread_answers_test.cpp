// Answers to clients that never read them: a whole answer or a streamed one over HTTP/1.1 to a
// client that takes nothing, and HTTP/2 streams opened with an initial window of 0 and never
// given one. The answer ends within the idle time-out, and what the server holds for them
// meanwhile stays bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "support/h2_frames.hpp"
#include "support/http_client.hpp"
#include "support/resident.hpp"

namespace tes {
namespace {

using namespace std::chrono_literals;
namespace h2 = test::h2;

constexpr std::size_t kMiB = 1024uz * 1024;

// 512 pieces of 64 KiB; notes when the server gives it up.
class Pieces : public net::BodyStream {
 public:
  explicit Pieces(std::atomic<bool>& given_up) : given_up_(given_up) {}
  void next(Deliver deliver) override {
    if (left_ == 0) return deliver(std::nullopt);
    --left_;
    deliver(std::string(64uz * 1024, 'p'));
  }
  void cancel() override { given_up_ = true; }

 private:
  std::atomic<bool>& given_up_;
  int left_ = 512;
};

// Counts the pieces asked for; each is 16 MiB, more than the socket buffers hold.
class CountedPieces : public net::BodyStream {
 public:
  explicit CountedPieces(std::atomic<int>& asked) : asked_(asked) {}
  void next(Deliver deliver) override {
    ++asked_;
    deliver(std::string(16 * kMiB, 'c'));
  }

 private:
  std::atomic<int>& asked_;
};

class UnreadAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    net::HttpServerOptions options;
    options.idle_timeout = 500ms;
    auto bound = net::HttpServer::bind("127.0.0.1", 0, options);
    ASSERT_TRUE(bound) << bound.error();
    server = std::move(*bound);
    // "/whole": 32 MiB at once; "/pieces": 32 MiB in pieces of 64 KiB; "/counted": pieces of
    // 16 MiB without end; anything else 1 MiB.
    // `given_up` is set once the server is done with a 32 MiB answer, sent or not.
    server->start([this](net::HttpRequest req, net::Reply reply) {
      ++handled;
      net::HttpResponse res;
      if (req.path() == "/pieces") {
        res.stream = std::make_shared<Pieces>(given_up);
      } else if (req.path() == "/counted") {
        res.stream = std::make_shared<CountedPieces>(asked);
      } else {
        res.body.assign(req.path() == "/whole" ? 32 * kMiB : kMiB, 'w');
        if (req.path() == "/whole") res.recycle_body = [this](std::string&&) { given_up = true; };
      }
      reply(std::move(res));
    });
    port = server->port();
  }

  std::unique_ptr<net::HttpServer> server;
  std::uint16_t port = 0;
  std::atomic<int> handled{0};
  std::atomic<bool> given_up{false};
  std::atomic<int> asked{0};
};

// While one piece is being written the next is made, and no more: a client that takes nothing
// holds its stream back at two pieces.
TEST_F(UnreadAnswers, Http1StreamMakesOnePieceAheadOfTheOneBeingWritten) {
  test::Socket socket(test::connect_loopback(port, 4096));
  ASSERT_TRUE(test::send_all(socket.fd, "GET /counted HTTP/1.1\r\nHost: h\r\n\r\n"));
  auto began = std::chrono::steady_clock::now();
  while (asked < 2 && std::chrono::steady_clock::now() - began < 2s) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(asked.load(), 2);
}

// The client reads nothing: within a few idle time-outs the server gives the answer up and the
// connection ends, the answer cut short.
TEST_F(UnreadAnswers, Http1AnswerThatTheClientDoesNotTakeEndsItsConnection) {
  for (std::string target : {"/whole", "/pieces"}) {
    given_up = false;
    test::Socket socket(test::connect_loopback(port, 4096));
    ASSERT_TRUE(test::send_all(socket.fd, "GET " + target + " HTTP/1.1\r\nHost: h\r\n\r\n"));
    auto began = std::chrono::steady_clock::now();
    while (!given_up && std::chrono::steady_clock::now() - began < 5s) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(given_up) << target;
    std::string seen;
    EXPECT_TRUE(test::closed_within(socket.fd, 2s, &seen)) << target;
    EXPECT_LT(seen.size(), 32 * kMiB) << target;
  }
}

// Two connections with 128 streams each, none given a window: the server takes up a few of
// each connection's requests at a time, holds what they answer within its bound, and ends both
// connections once nothing has been taken for the idle time-out.
TEST_F(UnreadAnswers, Http2StreamsWithoutWindowsEndWithTheirConnection) {
  auto before = test::resident_bytes();
  std::vector<std::unique_ptr<test::Socket>> sockets;
  std::vector<std::unique_ptr<test::H2Reader>> readers;
  for (int c = 0; c < 2; ++c) {
    sockets.push_back(std::make_unique<test::Socket>(test::connect_loopback(port)));
    std::string bytes = h2::preface({{0x4, 0}});  // SETTINGS_INITIAL_WINDOW_SIZE
    for (std::uint32_t s = 1; s < 256; s += 2)
      bytes += h2::frame(h2::kHeaders, h2::kEndHeaders | h2::kEndStream, s, h2::request_fields("GET", "/one", port));
    ASSERT_TRUE(test::send_all(sockets.back()->fd, bytes));
    readers.push_back(std::make_unique<test::H2Reader>(sockets.back()->fd));
  }
  std::this_thread::sleep_for(300ms);
  if (test::kResidentGrowthCounts) {
    EXPECT_LT(test::resident_bytes() - before, 64 * kMiB);
  }
  EXPECT_LE(handled.load(), 48);
  auto began = std::chrono::steady_clock::now();
  for (auto& reader : readers) {
    while (!reader->ended() && std::chrono::steady_clock::now() - began < 3s) reader->next(100ms);
    EXPECT_TRUE(reader->ended());
  }
  // A client that reads is answered as before.
  EXPECT_EQ(test::http2(port, {.method = "GET", .target = "/one", .headers = {}, .body = {}}).body.size(), kMiB);
}

}  // namespace
}  // namespace tes
