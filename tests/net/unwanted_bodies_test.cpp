// Bodies the server does not keep: those of requests that take none (read and dropped), one
// announced beyond the limit (refused at once, every time, over both protocols), and those
// beyond what all the server's unfinished requests may hold together.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "support/h2_frames.hpp"
#include "support/http_client.hpp"

namespace tes {
namespace {

using namespace std::chrono_literals;
namespace h2 = test::h2;

constexpr std::size_t kMiB = 1024uz * 1024;

class UnwantedBodies : public ::testing::Test {
 protected:
  void SetUp() override {
    net::HttpServerOptions options;
    options.body_limit = kMiB;
    options.connection_body_limit = kMiB;
    options.server_body_limit = 4 * kMiB;
    auto bound = net::HttpServer::bind("127.0.0.1", 0, options);
    ASSERT_TRUE(bound) << bound.error();
    server = std::move(*bound);
    // Answers 413 for a body too large, as the body readers do, else the body's size.
    server->start([](net::HttpRequest req, net::Reply reply) {
      net::HttpResponse res;
      if (req.body_too_large) res.status = 413;
      res.body = "body=" + std::to_string(req.body.size());
      reply(std::move(res));
    });
    port = server->port();
  }

  std::unique_ptr<net::HttpServer> server;
  std::uint16_t port = 0;
};

TEST_F(UnwantedBodies, RequestsThatTakeNoBodyGetTheirsDropped) {
  struct Case {
    const char* method;
    const char* body_seen;
  };
  const std::string body(100uz * 1024, 'b');
  for (auto send : {&test::http1, &test::http2}) {
    for (auto c :
         {Case{"GET", "body=0"}, Case{"DELETE", "body=0"}, Case{"POST", "body=102400"}, Case{"PATCH", "body=102400"}}) {
      auto answer = send(port, {.method = c.method, .target = "/p", .headers = {}, .body = body});
      EXPECT_EQ(answer.status, 200) << c.method;
      EXPECT_EQ(answer.body, c.body_seen) << c.method;
    }
  }
}

// 10 GB announced: 413 within a second, twenty times over each protocol, whatever bytes of the
// body came with the head.
TEST_F(UnwantedBodies, BodyAnnouncedBeyondTheLimitIsRefusedAtOnce) {
  const std::string some(64uz * 1024, 'x');
  const std::string length = "10737418240";
  for (int i = 0; i < 20; ++i) {
    auto began = std::chrono::steady_clock::now();
    test::Socket h1(test::connect_loopback(port));
    ASSERT_TRUE(test::send_all(h1.fd, "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: " + length + "\r\n\r\n" + some));
    std::string seen;
    test::closed_within(h1.fd, 1s, &seen);
    EXPECT_TRUE(seen.starts_with("HTTP/1.1 413 ")) << seen.substr(0, 40);

    test::Socket socket(test::connect_loopback(port));
    std::string head = h2::request_fields("POST", "/p", port) + h2::literal("content-length", length);
    std::string bytes = h2::preface() + h2::frame(h2::kHeaders, h2::kEndHeaders, 1, head);
    bytes += h2::frame(h2::kData, 0, 1, some.substr(0, 16384));
    ASSERT_TRUE(test::send_all(socket.fd, bytes));
    test::H2Reader reader(socket.fd);
    int status = 0;
    while (auto f = reader.next(1s)) {
      if (f->type == h2::kHeaders && f->stream == 1) status = test::status_of(*f);
      if (status != 0) break;
    }
    EXPECT_EQ(status, 413);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  }
}

// The server's unfinished bodies hold 4 MiB at most: of eight requests each holding 900 KiB of
// its 1 MiB body, four hold and the others are refused (503, the connection closed); once a
// body ends, its room serves another.
TEST_F(UnwantedBodies, UnfinishedBodiesOfTheServerStayWithinItsBudget) {
  const std::string head = "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(kMiB) + "\r\n\r\n";
  const std::string most(900uz * 1024, 'x'), rest(kMiB - most.size(), 'x');
  std::vector<std::unique_ptr<test::Socket>> holders;
  int refused = 0;
  for (int i = 0; i < 8; ++i) {
    auto socket = std::make_unique<test::Socket>(test::connect_loopback(port));
    ASSERT_TRUE(test::send_all(socket->fd, head + most));
    std::string seen;
    if (test::closed_within(socket->fd, 300ms, &seen)) {
      EXPECT_TRUE(seen.starts_with("HTTP/1.1 503 ")) << seen.substr(0, 40);
      ++refused;
    } else {
      holders.push_back(std::move(socket));
    }
  }
  EXPECT_EQ(holders.size(), 4u);
  EXPECT_EQ(refused, 4);
  ASSERT_TRUE(test::send_all(holders.front()->fd, rest));
  std::string seen;
  test::closed_within(holders.front()->fd, 300ms, &seen);
  EXPECT_NE(seen.find("body=1048576"), std::string::npos) << seen.substr(0, 40);
  test::Socket next(test::connect_loopback(port));
  ASSERT_TRUE(test::send_all(next.fd, head + most + rest));
  seen.clear();
  test::closed_within(next.fd, 300ms, &seen);
  EXPECT_NE(seen.find("body=1048576"), std::string::npos) << seen.substr(0, 40);
}

}  // namespace
}  // namespace tes
