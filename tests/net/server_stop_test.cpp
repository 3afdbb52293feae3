// Stopping a server, plain and over TLS: the listener closes before stop returns, and stop
// ends every connection it accepted while stop_accepting leaves them running.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/http_server.hpp"
#include "net/tls_fixture.hpp"
#include "support/http_client.hpp"
#include "support/tls_client.hpp"
#include "tls/tls_config.hpp"

namespace tes {
namespace {

using namespace std::chrono_literals;
using test::ClientRequest;

// A client connection over a plain socket or TLS.
class Conn {
 public:
  // A null configuration means a plain socket, and the ALPN name is then ignored. One of the two
  // optionals is filled here and stays so, which lets the other methods choose by testing the TLS
  // one.
  Conn(std::uint16_t port, const TlsConfig* tls, const std::string& alpn) : port_(port) {
    if (tls) tls_.emplace(port, *tls, alpn);
    else plain_.emplace(test::connect_loopback(port));
  }
  test::ByteChannel channel() { return tls_ ? tls_->channel() : test::fd_channel(plain_->fd); }
  bool closed_within(std::chrono::milliseconds wait) {
    return tls_ ? tls_->closed_within(wait) : test::closed_within(plain_->fd, wait);
  }
  // A failed send gives a default answer, so callers notice a dead connection by the status or
  // body they compare. The buffer is a member, so it lasts from one call to the next.
  test::HttpAnswer http1(const ClientRequest& request) {
    auto ch = channel();
    if (!ch.send(test::http1_bytes(port_, request))) return {};
    bool keep = false;
    return test::read_http1_answer(ch.read_more, buffer_, false, keep);
  }
  // Sends a request for an event stream and reads until its second heartbeat.
  bool h1_stream() {
    auto ch = channel();
    if (!ch.send(test::http1_bytes(port_, {.method = "GET", .target = "/stream", .headers = {}, .body = {}})))
      return false;
    return read_beats(2);
  }
  // Waits for heartbeats beyond those already buffered: with two in the buffer, a count of 2 needs
  // four in total. It gives up after 100 reads, or at once when a read fails.
  bool read_beats(std::size_t count) {
    auto ch = channel();
    std::size_t start = beats();
    for (int i = 0; i < 100 && beats() < start + count; ++i)
      if (!ch.read_more(buffer_)) return false;
    return beats() >= start + count;
  }

 private:
  // Scans the whole buffer each time, so a heartbeat split between two reads is counted once its
  // last byte is in.
  std::size_t beats() const {
    std::size_t n = 0;
    for (auto at = buffer_.find(":\n\n"); at != std::string::npos; at = buffer_.find(":\n\n", at + 1)) ++n;
    return n;
  }
  std::uint16_t port_;
  std::optional<test::Socket> plain_;
  std::optional<test::TlsClient> tls_;
  std::string buffer_;
};

class ServerStop : public test::TlsServerFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool tls() const { return GetParam(); }
  net::HttpServerOptions options() { return tls() ? tls_options() : net::HttpServerOptions{}; }
  // Null selects the plain socket in the connection's constructor.
  const TlsConfig* client_config() const { return tls() ? &pinned : nullptr; }
  std::unique_ptr<Conn> connect(const std::string& alpn) { return std::make_unique<Conn>(port, client_config(), alpn); }
  ClientRequest get(const std::string& target) {
    return {.method = "GET", .target = target, .headers = {}, .body = {}};
  }

  // Connections that each have had an answer: an HTTP/1.1 keep-alive, an HTTP/1.1 event
  // stream under way, and an HTTP/2 connection.
  struct Open {
    std::unique_ptr<Conn> h1, h1_stream, h2;
    // Declared after the connection whose channel it uses, so it is destroyed first.
    std::unique_ptr<test::Http2Client> h2_client;
  };
  Open open_connections() {
    Open open;
    open.h1 = connect(test::kAlpnHttp1);
    // These checks are EXPECT because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(open.h1->http1(get("/echo")).status, 200);
    open.h1_stream = connect(test::kAlpnHttp1);
    EXPECT_TRUE(open.h1_stream->h1_stream());
    open.h2 = connect(test::kAlpnH2);
    open.h2_client = std::make_unique<test::Http2Client>(open.h2->channel(), port);
    EXPECT_EQ(open.h2_client->wait(open.h2_client->submit(get("/echo"))).status, 200);
    return open;
  }
};

TEST_P(ServerStop, TheListenerIsClosedWhenStopReturns) {
  start(options());
  // Kept because each later start must ask for this very port, whatever was chosen the first time.
  const std::uint16_t at = port;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // Held open across the stop, so that every round takes the port again while a client of the
    // old server still exists.
    auto kept = connect(test::kAlpnHttp1);
    ASSERT_EQ(kept->http1(get("/echo")).status, 200);
    server->stop();
    server.reset();
    start(options(), nullptr, at);  // binds the same port at once
    ASSERT_EQ(port, at);
  }
  EXPECT_EQ(connect(test::kAlpnHttp1)->http1(get("/echo")).status, 200);
}

TEST_P(ServerStop, StopEndsEveryConnectionItAccepted) {
  start(options());
  auto open = open_connections();
  auto h2s = connect(test::kAlpnH2);
  test::Http2Client h2s_client(h2s->channel(), port);
  auto stream = h2s_client.submit(get("/stream"));
  // Six bytes are two heartbeats of three bytes each, so the stream is known to be under way
  // before the stop. The loop ends early if pumping fails, and after 50 turns at most.
  for (int i = 0; i < 50 && h2s_client.answer(stream).body.size() < 6 && h2s_client.pump(); ++i) {}
  ASSERT_EQ(h2s_client.answer(stream).status, 200);
  // A connection that has sent nothing yet (mid-handshake over TLS).
  test::Socket quiet(test::connect_loopback(port));

  server->stop();
  // Tried with no wait, since the listener must already be closed by now; a negative descriptor
  // means that the connect failed. The connections below get up to two seconds each to see their
  // end.
  EXPECT_LT(test::Socket(test::connect_loopback(port)).fd, 0);
  EXPECT_TRUE(open.h1->closed_within(2s));
  EXPECT_TRUE(open.h1_stream->closed_within(2s));
  EXPECT_TRUE(open.h2->closed_within(2s));
  EXPECT_TRUE(h2s->closed_within(2s));
  EXPECT_TRUE(test::closed_within(quiet.fd, 2s));
}

TEST_P(ServerStop, StopAcceptingLeavesOpenConnectionsRunning) {
  start(options());
  auto open = open_connections();
  // These names refer into the structure above, which goes on owning the connections.
  auto& [h1, h1_stream, h2, h2_client] = open;

  server->stop_accepting();
  EXPECT_LT(test::Socket(test::connect_loopback(port)).fd, 0);
  EXPECT_EQ(h1->http1(get("/again")).body, "v11 /again body=0");
  // Needs two new heartbeats, so those buffered before the listener closed cannot satisfy it.
  EXPECT_TRUE(h1_stream->read_beats(2));
  // Also once the server object is gone.
  server.reset();
  EXPECT_EQ(h1->http1(get("/later")).status, 200);
  EXPECT_TRUE(h1_stream->read_beats(2));
  // The echoed "v20" shows that the answer came over HTTP/2, on the connection opened before the
  // server object was destroyed.
  EXPECT_EQ(h2_client->wait(h2_client->submit(get("/later"))).body, "v20 /later body=0");
}

// Runs every test above twice, with false for plain sockets and true for TLS; the last argument
// turns the flag into a readable suffix for the test name.
INSTANTIATE_TEST_SUITE_P(PlainAndTls, ServerStop, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

}  // namespace
}  // namespace tes
