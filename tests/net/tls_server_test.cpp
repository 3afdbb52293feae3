// The HTTP server over TLS: the protocol chosen by ALPN (or the first bytes), failed
// handshakes, keep-alive, event streams and the head check before any body.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "net/refusing_check.hpp"
#include "net/tls_fixture.hpp"
#include "support/http_client.hpp"
#include "support/tls_client.hpp"
#include "tls/session_certificate.hpp"
#include "tls/tls_config.hpp"

namespace tes {
namespace {

using namespace std::chrono_literals;
using test::TlsClient;

// Adds nothing to its base: each test starts its own server with start(), and the fixture's
// constructor has already made the certificate that both server_config and pinned rest on. A fresh
// fixture per test means that handled counts from zero.
class TlsServer : public test::TlsServerFixture {};

TEST_F(TlsServer, TheProtocolIsTheOneAlpnAgreedOrTheFirstBytesShow) {
  start(tls_options());
  struct Case {
    const char* name;
    std::string alpn;
    bool h2;
    std::string agreed;
  } cases[] = {
      {"h2 by ALPN", test::kAlpnH2, true, "h2"},
      {"http/1.1 by ALPN", test::kAlpnHttp1, false, "http/1.1"},
      {"no ALPN, HTTP/1.1 bytes", "", false, ""},
      {"no ALPN, HTTP/2 preface", "", true, ""},
  };
  // One server takes all four cases, each on a new connection, so the choice of protocol has to be
  // made per connection and not per server.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TlsClient client(port, pinned, c.alpn);
    ASSERT_TRUE(client.connected());
    // With an empty offer nothing is agreed, so the expected name is empty too and only the
    // client's first bytes can tell the protocols apart.
    EXPECT_EQ(client.protocol(), c.agreed);
    test::ClientRequest post{.method = "POST", .target = "/echo", .headers = {}, .body = "abc"};
    if (c.h2) {
      test::Http2Client h2(client.channel(), port);
      auto first = h2.submit(post);
      // Submitted before the first answer is awaited, so one connection carries both requests and
      // each answer must find its own stream.
      auto second = h2.submit({.method = "GET", .target = "/echo?2", .headers = {}, .body = {}});
      EXPECT_EQ(h2.wait(first).body, "v20 /echo body=3");
      EXPECT_EQ(h2.wait(second).body, "v20 /echo?2 body=0");
    } else {
      EXPECT_EQ(client.http1(port, post).body, "v11 /echo body=3");
      // Kept alive.
      EXPECT_EQ(client.http1(port, {.method = "GET", .target = "/echo?2", .headers = {}, .body = {}}).body,
                "v11 /echo?2 body=0");
    }
  }
}

TEST_F(TlsServer, AFailedHandshakeClosesQuietlyAndOthersGoOn) {
  // The short head time-out lets the silent connection below end well inside its 5 s wait.
  start(tls_options({.head_timeout = 300ms}));
  // Opened before the failures and used again after them, to show that a failed handshake ends its
  // own connection alone.
  TlsClient kept(port, pinned, test::kAlpnHttp1);
  ASSERT_EQ(kept.http1(port, {.method = "GET", .target = "/echo", .headers = {}, .body = {}}).status, 200);

  // Another pin refuses the server; plain HTTP is no handshake; silence runs out the head time-out.
  auto other = generate_session_certificate("127.0.0.1");
  ASSERT_TRUE(other);
  TlsClient wrong_pin(port, pinned_client_config(other->fingerprint), test::kAlpnH2);
  EXPECT_FALSE(wrong_pin.connected());
  test::Socket plain(test::connect_loopback(port));
  ASSERT_TRUE(test::send_all(plain.fd, "GET /echo HTTP/1.1\r\nHost: h\r\n\r\n"));
  std::string seen;
  EXPECT_TRUE(test::closed_within(plain.fd, 5s, &seen));
  // The check allows other bytes before the close, such as a TLS alert, but no HTTP answer in
  // plain text.
  EXPECT_EQ(seen.find("HTTP/1.1"), std::string::npos);
  test::Socket silent(test::connect_loopback(port));
  EXPECT_TRUE(test::closed_within(silent.fd, 5s));

  EXPECT_EQ(kept.http1(port, {.method = "GET", .target = "/echo", .headers = {}, .body = {}}).status, 200);
  // Both counted requests came over the kept connection; the plain GET must never reach the
  // handler.
  EXPECT_EQ(handled, 2);
}

TEST_F(TlsServer, AConnectionEndedAfterItsLastAnswerSendsCloseNotify) {
  start(tls_options());
  // HTTP/1.1 has to ask for the close, while HTTP/1.0 closes by default, so both ways of ending
  // are covered.
  for (std::string_view request :
       {"GET /echo HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", "GET /echo HTTP/1.0\r\n\r\n"}) {
    TlsClient client(port, pinned, test::kAlpnHttp1);
    ASSERT_TRUE(client.send(request));
    std::string seen;
    EXPECT_TRUE(client.closed_within(5s, &seen)) << request;
    // Only the end of the body is compared because its start differs: "v11" for the first request,
    // "v10" for the second. It also shows that nothing follows the answer.
    EXPECT_TRUE(seen.ends_with("/echo body=0")) << seen;
    // Without close_notify a TLS client can't tell a finished answer from one cut short.
    EXPECT_TRUE(client.shut_down_cleanly()) << request;
  }
}

TEST_F(TlsServer, EventStreamsRunOverBothProtocols) {
  start(tls_options());
  TlsClient h1(port, pinned, test::kAlpnHttp1);
  ASSERT_TRUE(h1.send(test::http1_bytes(port, {.method = "GET", .target = "/stream", .headers = {}, .body = {}})));
  std::string got;
  // The stream never ends, so reading stops at the second heartbeat, a failed read or 50 rounds. A
  // heartbeat is 3 bytes, sent as the chunk "3", line end, data, line end; the pattern runs from
  // the data of one chunk through the size line of the next to its data.
  for (int i = 0; i < 50 && got.find(":\n\n\r\n3\r\n:\n\n") == std::string::npos && h1.read_more(got); ++i) {}
  EXPECT_TRUE(got.starts_with("HTTP/1.1 200 ")) << got;
  EXPECT_NE(got.find("Transfer-Encoding: chunked"), std::string::npos);
  EXPECT_NE(got.find(":\n\n\r\n3\r\n:\n\n"), std::string::npos) << got;  // two heartbeats

  TlsClient h2c(port, pinned, test::kAlpnH2);
  test::Http2Client h2(h2c.channel(), port);
  auto id = h2.submit({.method = "GET", .target = "/stream", .headers = {}, .body = {}});
  // HTTP/2 adds no chunk sizes to the body, so two heartbeats of 3 bytes make the 6 bytes awaited
  // here.
  for (int i = 0; i < 50 && h2.answer(id).body.size() < 6 && h2.pump(); ++i) {}
  EXPECT_EQ(h2.answer(id).status, 200);
  EXPECT_TRUE(h2.answer(id).body.starts_with(":\n\n:\n\n")) << h2.answer(id).body;
  EXPECT_FALSE(h2.done(id));
}

TEST_F(TlsServer, TheHeadCheckAnswersBeforeAnyBodyOnBothProtocols) {
  test::RefusingCheck refusing;
  start(tls_options(), refusing.check());
  // A tokenless upload that asks to continue gets the refusal, never "100 Continue".
  TlsClient expect(port, pinned, test::kAlpnHttp1);
  // The head announces 64 MiB and none of it is sent, so the refusal can only come from the head.
  ASSERT_TRUE(
      expect.send("POST /refuse HTTP/1.1\r\nHost: h\r\nContent-Length: 67108864\r\n"
                  "Expect: 100-continue\r\n\r\n"));
  std::string seen;
  EXPECT_TRUE(expect.closed_within(5s, &seen));
  EXPECT_TRUE(seen.starts_with("HTTP/1.1 401 ")) << seen;
  EXPECT_EQ(seen.find("100 Continue"), std::string::npos);

  TlsClient cont(port, pinned, test::kAlpnHttp1);
  // The interim 100 is read as an answer of its own; the three body bytes then go out on the same
  // connection and bring the final one.
  EXPECT_EQ(cont.send_raw("POST /ok HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n").status,
            100);
  EXPECT_EQ(cont.send_raw("abc").body, "v11 /ok body=3");

  // HTTP/2: the refused stream keeps nothing of its body; a stream beside it gets all of its own.
  TlsClient h2c(port, pinned, test::kAlpnH2);
  test::Http2Client h2(h2c.channel(), port);
  // Both streams share the connection's flow control, so bytes dropped for the refused one must
  // not use up the credit that the admitted one needs.
  auto refused = h2.submit({.method = "POST", .target = "/refuse", .headers = {}, .body = std::string(300000, 'x')});
  auto admitted = h2.submit({.method = "POST", .target = "/ok", .headers = {}, .body = std::string(200000, 'y')});
  auto no = h2.wait(refused);
  EXPECT_EQ(no.status, 401);
  EXPECT_EQ(no.body, "no");
  EXPECT_EQ(h2.wait(admitted).body, "v20 /ok body=200000");

  std::lock_guard lock(refusing.mutex);
  // One refused and one admitted request over each of the two protocols make four calls of the
  // check.
  EXPECT_EQ(refusing.bodies.size(), 4u);
  for (auto& body : refusing.bodies) EXPECT_EQ(body, "");  // the check sees heads only
}

}  // namespace
}  // namespace tes
