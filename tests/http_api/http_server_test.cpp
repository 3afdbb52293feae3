// The transport: HTTP/1.1 and prior-knowledge HTTP/2 on one port, body limit, HEAD,
// keep-alive and streamed bodies.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "net/runtime.hpp"
#include "support/http_client.hpp"

namespace tes {
namespace {

using test::ClientRequest;

// Answers with what it saw: method, target, host, body size and the too-large mark.
void echo(net::HttpRequest req, net::Reply reply) {
  net::HttpResponse res;
  // Returning destroys the reply without calling it. The server must notice this and answer by
  // itself, which RepliesFromOtherThreadsAndDroppedReplies sees as a 500.
  if (req.path() == "/drop") return;  // reply dropped unsent
  if (req.path() == "/later") {
    // The reply is moved into the job, so it outlives this handler's return and is called from the
    // thread that runs the job. Status 201 sets this answer apart from the plain echo's 200.
    net::run_blocking([reply = std::move(reply)]() mutable {
      net::HttpResponse r;
      r.status = 201;
      r.body = "from the pool";
      reply(std::move(r));
    });
    return;
  }
  // The name is looked up in capitals on purpose: the tests expect a host to be found, so header
  // lookup must ignore case, and HTTP/2 requests must offer their host under the same name.
  const std::string* host = req.header("HOST");
  res.headers.push_back({"Content-Type", "text/plain"});
  res.body = req.method + " " + req.target + " host=" + (host ? *host : "-") +
             " body=" + std::to_string(req.body.size()) + (req.body_too_large ? " too-large" : "") + " v" +
             std::to_string(req.http_version);
  reply(std::move(res));
}

// A stream of three pieces, each after a pause long enough for one heartbeat.
class SlowStream : public net::BodyStream {
 public:
  // Calls 0, 1 and 2 each deliver one piece and call 3 delivers nullopt, which ends the stream.
  // The call returns at once; the piece comes later from its own thread.
  void next(Deliver deliver) override {
    // The number is taken before the thread starts and copied into it, so the thread uses nothing
    // of this object, which may be gone by the time the pause ends.
    int i = count_++;
    std::thread([i, deliver = std::move(deliver)]() mutable {
      // Pieces 1 and 2 wait 150 ms against the 100 ms heartbeat set for /stream, so a heartbeat
      // falls due at 100 ms, and a second one would need 200. Piece 0 and the end come without a
      // pause.
      std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 || i == 3 ? 0 : 150));
      if (i < 3) deliver("data: " + std::to_string(i) + "\n\n");
      else deliver(std::nullopt);
    }).detach();
  }

 private:
  int count_ = 0;
};

// A body that ends by itself, in three pieces made on another thread.
class Pieces : public net::BodyStream {
 public:
  void next(Deliver deliver) override {
    // As in SlowStream, the count is read on the calling thread. With no pause, a piece may be
    // delivered before next() has returned, so the server must cope with that order too.
    int i = count_++;
    std::thread([i, deliver = std::move(deliver)]() mutable {
      if (i < 3) deliver("piece " + std::to_string(i) + ";");
      else deliver(std::nullopt);
    }).detach();
  }

 private:
  int count_ = 0;
};

// The rooms of answers handed back after sending, by where their bytes were.
struct GivenBack {
  // Guards both lists: the handler and the recycle callback write them on server threads while the
  // test thread reads them.
  std::mutex lock;
  // Addresses kept to be compared, never to be read through, since the bytes may be freed or
  // reused after the answer is sent.
  std::vector<const char*> sent;
  std::vector<const char*> returned;
  // Takes the lock itself, so a caller must not already hold it; std::mutex cannot be locked twice
  // by one thread.
  std::size_t count() {
    std::lock_guard hold(lock);
    return returned.size();
  }
};

// A body larger than a socket takes at once, every byte telling its place.
net::HttpResponse big_answer() {
  net::HttpResponse res;
  // 6 << 20 is 6,291,456 bytes.
  res.body.resize(6u << 20);
  // The letters run from 'a' to 'w' and repeat every 23 bytes. As 23 divides no power of two, a
  // lost or swapped block of such a size shifts the pattern: 4,096 % 23 is 2, so the text after a
  // lost 4 KiB would be two letters off.
  for (std::size_t i = 0; i < res.body.size(); ++i) res.body[i] = static_cast<char>('a' + i % 23);
  return res;
}

// Each test gets its own server on its own port, with a handler that picks special answers by path
// and leaves the rest to echo().
class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, so tests can run side by side; the real number is
    // read from the server below. The limit of 1,000 bytes keeps the body-limit tests small.
    auto bound = net::HttpServer::bind("127.0.0.1", 0, {.body_limit = 1000});
    ASSERT_TRUE(bound) << bound.error();
    server = std::move(*bound);
    // The shared pointer is copied into the handler, and from there into each recycle callback, so
    // the lists live as long as anything that may still write to them.
    server->start([rooms = rooms](net::HttpRequest req, net::Reply reply) {
      if (req.path() == "/stream") {
        net::HttpResponse res;
        res.headers.push_back({"Content-Type", "text/event-stream"});
        // A new stream for each request, because the stream counts its own pieces and could not be
        // started over.
        res.stream = std::make_shared<SlowStream>();
        res.heartbeat_interval = std::chrono::milliseconds(100);
        res.heartbeat = ":\n\n";
        return reply(std::move(res));
      }
      if (req.path() == "/pieces") {
        net::HttpResponse res;
        res.stream = std::make_shared<Pieces>();
        return reply(std::move(res));
      }
      if (req.path() == "/big") return reply(big_answer());
      if (req.path() == "/room") {
        // Larger than one DATA frame and the first flow-control window.
        net::HttpResponse res;
        // HTTP/2 starts with a window of 65,535 bytes and frames of at most 16,384, so 200,000
        // bytes need window updates and at least 13 frames at that size. The text is also far too
        // long to be stored inside the string object, so moving the body hands on the same heap
        // buffer.
        res.body.assign(200'000, 'r');
        {
          std::lock_guard hold(rooms->lock);
          // Noted before the reply is sent, as the body is moved away with the answer and may come
          // back on another thread.
          rooms->sent.push_back(res.body.data());
        }
        // Called with the body once the server has finished with it. The address is noted while
        // the string still owns its buffer.
        res.recycle_body = [rooms](std::string&& body) {
          std::lock_guard hold(rooms->lock);
          rooms->returned.push_back(body.data());
        };
        return reply(std::move(res));
      }
      echo(std::move(req), std::move(reply));
    });
    port = server->port();
  }
  // Created with the fixture, before SetUp copies it into the handler. Being declared before the
  // server, it is also destroyed after it.
  std::shared_ptr<GivenBack> rooms = std::make_shared<GivenBack>();
  std::unique_ptr<net::HttpServer> server;
  std::uint16_t port = 0;
};

TEST_F(HttpServerTest, BothProtocolsReachTheSameHandler) {
  // The query is part of the target that echo() prints, while the handler's own choice of answer
  // goes by path() without it.
  ClientRequest req{.method = "POST", .target = "/a/b?x=1", .headers = {}, .body = "hello"};
  auto a1 = test::http1(port, req);
  auto a2 = test::http2(port, req);
  std::string host = "127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(a1.status, 200);
  EXPECT_EQ(a1.body, "POST /a/b?x=1 host=" + host + " body=5 v11");
  EXPECT_EQ(a2.status, 200);
  EXPECT_EQ(a2.body, "POST /a/b?x=1 host=" + host + " body=5 v20");
  EXPECT_EQ(*a2.header("content-length"), "42" == a2.body ? "" : std::to_string(a2.body.size()));
}

TEST_F(HttpServerTest, BodyLimitAcceptsTheLimitAndMarksOneByteMore) {
  // Both clients have the same signature, so one loop body checks the rule over each protocol.
  for (auto answer_of : {test::http1, test::http2}) {
    auto at = answer_of(port, {.method = "POST", .target = "/", .headers = {}, .body = std::string(1000, 'x')});
    EXPECT_NE(at.body.find("body=1000 v"), std::string::npos) << at.body;
    // One byte more still reaches the handler and is answered 200: the server marks the body and
    // leaves the refusal to the handler.
    auto over = answer_of(port, {.method = "POST", .target = "/", .headers = {}, .body = std::string(1001, 'x')});
    EXPECT_EQ(over.status, 200);
    EXPECT_NE(over.body.find("too-large"), std::string::npos) << over.body;
  }
}

TEST_F(HttpServerTest, ChunkedBodyOverTheLimitIsMarked) {
  // Each chunk is 600 bytes, 0x258 in the chunk header. Neither passes the limit of 1,000 alone,
  // but together they make 1,200, so the server has to count across chunks.
  std::string chunk(600, 'y');
  std::string bytes = "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n258\r\n" + chunk +
                      "\r\n258\r\n" + chunk + "\r\n0\r\n\r\n";
  auto answer = test::http1_raw(port, bytes);
  EXPECT_NE(answer.body.find("too-large"), std::string::npos) << answer.body;
  // After a chunked body over the limit the connection is not used again, and the answer has to
  // tell the client so.
  EXPECT_EQ(*answer.header("connection"), "close");
}

TEST_F(HttpServerTest, KeepAliveCarriesManyRequestsAndPipelining) {
  test::Http1Connection conn(port);
  for (int i = 0; i < 20; ++i) {
    auto a = conn.send({.method = "GET", .target = "/n" + std::to_string(i), .headers = {}, .body = {}});
    ASSERT_EQ(a.status, 200);
    // "GET /n" is six characters, then come the digits and a blank: for i = 12 the first nine
    // characters, "GET /n12 ". The blank keeps /n1 from passing for /n12.
    EXPECT_EQ(a.body.substr(0, 7 + std::to_string(i).size()), "GET /n" + std::to_string(i) + " ");
  }
  // Both requests leave in one write, so the server has the second in hand before it has answered
  // the first.
  std::string two = test::http1_bytes(port, {.method = "GET", .target = "/p1", .headers = {}, .body = {}}) +
                    test::http1_bytes(port, {.method = "GET", .target = "/p2", .headers = {}, .body = {}});
  auto first = conn.send_raw(two);
  // Sends nothing and reads the next answer from the connection. The answers must come in the
  // order of the requests.
  auto second = conn.send_raw("");
  EXPECT_NE(first.body.find("/p1"), std::string::npos);
  EXPECT_NE(second.body.find("/p2"), std::string::npos);
}

TEST_F(HttpServerTest, HeadSendsTheLengthWithoutBody) {
  test::Http1Connection conn(port);
  auto head = conn.send({.method = "HEAD", .target = "/x", .headers = {}, .body = {}});
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  // The length is that of the text echo() makes for this very request, with HEAD as the method,
  // though none of it is sent.
  EXPECT_EQ(*head.header("content-length"),
            std::to_string(std::string("HEAD /x host=127.0.0.1:" + std::to_string(port) + " body=0 v11").size()));
  // Body bytes wrongly sent after the HEAD answer would be read as the start of this one and spoil
  // its status.
  EXPECT_EQ(conn.send({.method = "GET", .target = "/y", .headers = {}, .body = {}}).status, 200);
  auto h2 = test::http2(port, {.method = "HEAD", .target = "/x", .headers = {}, .body = {}});
  EXPECT_EQ(h2.status, 200);
  EXPECT_TRUE(h2.body.empty());
}

TEST_F(HttpServerTest, ExpectContinueGetsAnInterimAnswer) {
  int fd_port = port;
  // Announces three bytes but holds them back. A server that waited for the body before speaking
  // would leave both sides waiting.
  std::string bytes = "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n";
  test::Http1Connection conn(fd_port);
  auto interim = conn.send_raw(bytes);
  EXPECT_EQ(interim.status, 100);
  // The body follows once the interim answer is in; the final answer then comes on the same
  // connection and counts all three bytes.
  auto final_answer = conn.send_raw("abc");
  EXPECT_EQ(final_answer.status, 200);
  EXPECT_NE(final_answer.body.find("body=3"), std::string::npos);
}

TEST_F(HttpServerTest, RepliesFromOtherThreadsAndDroppedReplies) {
  for (auto answer_of : {test::http1, test::http2}) {
    auto later = answer_of(port, {.method = "GET", .target = "/later", .headers = {}, .body = {}});
    EXPECT_EQ(later.status, 201);
    EXPECT_EQ(later.body, "from the pool");
    EXPECT_EQ(answer_of(port, {.method = "GET", .target = "/drop", .headers = {}, .body = {}}).status, 500);
  }
}

TEST_F(HttpServerTest, StreamsPiecesWithHeartbeatsWhileWaiting) {
  for (auto answer_of : {test::http1, test::http2}) {
    auto a = answer_of(port, {.method = "GET", .target = "/stream", .headers = {}, .body = {}});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(*a.header("content-type"), "text/event-stream");
    // The first piece is delivered without a pause, so no heartbeat may come before it and it must
    // stand at position 0.
    EXPECT_EQ(a.body.find("data: 0\n\n"), 0u) << a.body;
    EXPECT_NE(a.body.find("data: 1\n\n"), std::string::npos);
    // This cannot match inside a piece, because the colon of "data: 1" is followed by a blank, not
    // a line break.
    EXPECT_NE(a.body.find(":\n\n"), std::string::npos) << a.body;
    // A heartbeat may still fall between the last piece and the end under load.
    std::string body = a.body;
    while (body.ends_with(":\n\n") && !body.ends_with("data: 2\n\n")) body.resize(body.size() - 3);
    // Trailing heartbeats were cut off above, three bytes at a time, so what is left must end with
    // the last piece.
    EXPECT_TRUE(body.ends_with("data: 2\n\n")) << a.body;
  }
}

// A streamed body that ends by itself leaves an HTTP/1.1 connection open for the next request
// (its HEAD too), unless the client asked to close it; over HTTP/2 it is one stream's answer.
TEST_F(HttpServerTest, FinishedStreamsKeepTheConnectionForTheNextRequest) {
  const std::string whole = "piece 0;piece 1;piece 2;";
  test::Http1Connection conn(port);
  // HEAD stands between two GETs on one connection, so a leftover chunk or end mark from any of
  // them would upset the request after it.
  for (const char* method : {"GET", "HEAD", "GET"}) {
    const bool head = std::string_view(method) == "HEAD";
    auto a = conn.send({.method = method, .target = "/pieces", .headers = {}, .body = {}});
    ASSERT_EQ(a.status, 200) << method;
    EXPECT_EQ(a.body, head ? "" : whole) << method;
    // HEAD has to show the same framing header as GET, although no chunk follows it.
    EXPECT_EQ(*a.header("transfer-encoding"), "chunked") << method;
    auto next = conn.send({.method = "GET", .target = "/after", .headers = {}, .body = {}});
    ASSERT_EQ(next.status, 200) << method;
    EXPECT_TRUE(next.body.starts_with("GET /after ")) << next.body;
  }
  auto closing = test::http1_raw(port, "GET /pieces HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(closing.body, whole);
  // A second closing request, this time on a bare socket, because the raw bytes and the close
  // itself are wanted, not a parsed answer.
  test::Socket fd(test::connect_loopback(port));
  ASSERT_TRUE(test::send_all(fd.fd, "GET /pieces HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"));
  std::string seen;
  EXPECT_TRUE(test::closed_within(fd.fd, std::chrono::seconds(5), &seen));
  // The zero-length chunk has to arrive before the close; without it a client could not tell a
  // finished body from one cut short.
  EXPECT_TRUE(seen.ends_with("0\r\n\r\n")) << seen;
  auto h2 = test::http2(port, {.method = "GET", .target = "/pieces", .headers = {}, .body = {}});
  EXPECT_EQ(h2.status, 200);
  EXPECT_EQ(h2.body, whole);
}

// A body whose owner asks for it back comes back once it is sent, as the same room; a
// HEAD answer's unsent body too.
TEST_F(HttpServerTest, SentBodiesGoBackToTheirOwner) {
  struct Case {
    const char* name;
    test::HttpAnswer (*answer_of)(std::uint16_t, const ClientRequest&);
    const char* method;
  } cases[] = {{"http1 GET", test::http1, "GET"},
               {"http2 GET", test::http2, "GET"},
               {"http1 HEAD", test::http1, "HEAD"},
               {"http2 HEAD", test::http2, "HEAD"}};
  // Each case makes one request for /room, so case i adds entry i to both lists and the two can be
  // compared by index.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    auto a = c.answer_of(port, {.method = c.method, .target = "/room", .headers = {}, .body = {}});
    EXPECT_EQ(a.status, 200) << c.name;
    EXPECT_EQ(a.body, std::string(c.method == std::string("GET") ? 200'000 : 0, 'r')) << c.name;
    // The server gives the room back after its last write, which may end after the client has read.
    for (int wait = 0; wait < 500 && rooms->count() <= i; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken after the wait, not before, because count() locks the same mutex. The wait ends after
    // about five seconds if the body does not come back.
    std::lock_guard hold(rooms->lock);
    // An exact count also catches a body given back twice, and it guards the indexing below.
    ASSERT_EQ(rooms->returned.size(), i + 1) << c.name;
    EXPECT_EQ(rooms->returned[i], rooms->sent[i]) << c.name;
  }
}

// An answer the socket cannot take at once goes on as the client reads, whole and in order,
// and the connection then carries the next request.
TEST_F(HttpServerTest, LargeAnswersToSlowReadersArriveWholeAndKeepTheConnection) {
  test::Socket fd(test::connect_loopback(port, 4096));
  ASSERT_GE(fd.fd, 0);
  auto channel = test::fd_channel(fd.fd);
  // Shared by both reads: bytes received past the end of one answer would belong to the next.
  std::string buffer;
  bool keep = false;
  ASSERT_TRUE(channel.send("GET /big HTTP/1.1\r\nHost: h\r\n\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the server meets a full socket
  auto big = test::read_http1_answer(channel.read_more, buffer, false, keep);
  EXPECT_EQ(big.status, 200);
  // Compared inside EXPECT_TRUE so that a failure prints the size, not two texts of 6 MiB.
  EXPECT_TRUE(big.body == big_answer().body) << big.body.size();
  // The next request needs this connection, so the test stops here if the answer says it will
  // close.
  ASSERT_TRUE(keep);
  ASSERT_TRUE(channel.send("GET /next HTTP/1.1\r\nHost: h\r\n\r\n"));
  auto next = test::read_http1_answer(channel.read_more, buffer, false, keep);
  EXPECT_EQ(next.status, 200);
  EXPECT_TRUE(next.body.starts_with("GET /next ")) << next.body;
}

TEST_F(HttpServerTest, MalformedRequestGets400) {
  // The header line has no colon, so the request cannot be parsed; echo() answers 200, so a 400
  // must be the server's own.
  auto a = test::http1_raw(port, "GET / HTTP/1.1\r\nBad Header\r\n\r\n");
  EXPECT_EQ(a.status, 400);
}

TEST(HttpServerBind, TakenPortFailsWithTheSystemText) {
  auto first = net::HttpServer::bind("127.0.0.1", 0);
  ASSERT_TRUE(first);
  // The first server stays alive to the end of the test and so keeps its port taken.
  auto second = net::HttpServer::bind("127.0.0.1", (*first)->port());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "Address already in use");
}

TEST(HttpServerBind, StopClosesOpenConnections) {
  auto server = net::HttpServer::bind("127.0.0.1", 0);
  ASSERT_TRUE(server);
  (*server)->start(echo);
  test::Http1Connection conn((*server)->port());
  EXPECT_EQ(conn.send({.method = "GET", .target = "/", .headers = {}, .body = {}}).status, 200);
  (*server)->stop();
  // The client reports status 0 when no answer comes. The connection was kept alive and idle, so
  // stop() has to close it as well as the listening socket.
  EXPECT_EQ(conn.send({.method = "GET", .target = "/", .headers = {}, .body = {}}).status, 0);
}

}  // namespace
}  // namespace tes
