// Handing an upgraded HTTP/1.1 connection, plain or TLS, to a taker: here a WebSocket echo.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "net/http_message.hpp"
#include "net/tls_fixture.hpp"
#include "net/tls_socket.hpp"
#include "net/upgrade.hpp"
#include "support/http_client.hpp"
#include "support/tls_client.hpp"

namespace tes {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using namespace std::chrono_literals;

// Accepts the WebSocket from the bytes the server read, then sends every message back with
// the request's target in front.
class EchoTaker : public net::Upgrade {
 public:
  // The socket is moved in, so the taker owns the connection from here on. Both overloads differ
  // only in the stream type they wrap and share run() for the rest.
  void take_plain(tcp::socket socket, net::HandOver handed) override {
    run(std::make_shared<websocket::stream<tcp::socket>>(std::move(socket)), std::move(handed));
  }
  void take_tls(net::TlsSocket socket, net::HandOver handed) override {
    run(std::make_shared<websocket::stream<net::TlsSocket>>(std::move(socket)), std::move(handed));
  }

 private:
  // Nothing here refers to the EchoTaker itself: the pending handler holds the stream and the
  // state, and each step passes them to the next. When a step fails and starts no other, the last
  // references go and the socket closes.
  template <class Ws>
  static void run(std::shared_ptr<Ws> ws, net::HandOver handed) {
    // Kept on the heap because the accept and the reads use these buffers after run() has
    // returned.
    auto state =
        std::make_shared<std::pair<net::HandOver, beast::flat_buffer>>(std::move(handed), beast::flat_buffer());
    // Beast takes these bytes as if they had just come from the socket, before it reads more. They
    // hold the upgrade request itself, and perhaps a first frame behind it, which would be lost if
    // they were left out.
    ws->async_accept(asio::buffer(state->first.bytes), [ws, state](beast::error_code ec) {
      if (!ec) echo(ws, state);
    });
  }
  template <class Ws, class State>
  static void echo(std::shared_ptr<Ws> ws, std::shared_ptr<State> state) {
    ws->async_read(state->second, [ws, state](beast::error_code ec, std::size_t) {
      // A close by the client arrives here as an error too, and ends the echo.
      if (ec) return;
      // Copied out before the buffer is cleared, and captured by the write's handler so that the
      // text lives until the write is done.
      auto out = std::make_shared<std::string>(state->first.request.target + " " +
                                               beast::buffers_to_string(state->second.data()));
      // Reads append to this buffer, so without the clear a "two" after "one" would come back as
      // "onetwo".
      state->second.clear();
      ws->text(true);
      // The next read starts only once this write is done, so there is never more than one write
      // under way on the stream, as Beast requires.
      ws->async_write(asio::buffer(*out), [ws, state, out](beast::error_code ec, std::size_t) {
        if (!ec) echo(ws, state);
      });
    });
  }
};

class UpgradeTest : public test::TlsServerFixture {
 protected:
  void answer(net::HttpRequest req, net::Reply reply) override {
    // Other paths get the fixture's answer, which also counts them in handled; requests for "/ws"
    // are not counted.
    if (req.path() != "/ws") return TlsServerFixture::answer(std::move(req), std::move(reply));
    net::HttpResponse res;
    res.status = 426;
    res.body = "upgrade over HTTP/1.1";
    // The response carries both outcomes: over HTTP/1.1 the taker gets the connection and the
    // client sees 101, while over HTTP/2 the 426 and its body are sent.
    res.upgrade = std::make_shared<EchoTaker>();
    reply(std::move(res));
  }

  // A WebSocket client's round trip: the message sent and the one that came back.
  template <class Next>
  std::string round_trip(websocket::stream<Next>& ws, const std::string& message) {
    ws.write(asio::buffer(message));
    beast::flat_buffer got;
    ws.read(got);
    return beast::buffers_to_string(got.data());
  }

  // Never run: the clients here use blocking calls only, and their sockets just need a context to
  // belong to.
  asio::io_context io;
};

TEST_F(UpgradeTest, APlainConnectionIsHandedOverWithTheBytesReadAfterTheHead) {
  start({});
  // The upgrade request and a first masked frame ("hi") in one write: the frame is read
  // together with the head and must reach the taker.
  test::Socket raw(test::connect_loopback(port));
  // Client frames must be masked: each payload byte is XORed with the key byte at its position, so
  // 'h' (0x68) goes out as 0x69. Two payload bytes use only the first two of the four key bytes.
  std::string frame = {'\x81', '\x82', '\x01', '\x02', '\x03', '\x04', char('h' ^ 1), char('i' ^ 2)};
  ASSERT_TRUE(test::send_all(raw.fd,
                             "GET /ws?x=1 HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n" +
                                 frame));
  std::string seen;
  // The 101 answer and the echo may arrive in separate pieces, so they are gathered until the echo
  // shows, the peer closes or 20 reads have passed.
  for (int i = 0; i < 20 && seen.find("/ws?x=1 hi") == std::string::npos; ++i) {
    char chunk[512];
    auto n = ::recv(raw.fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    seen.append(chunk, static_cast<std::size_t>(n));
  }
  EXPECT_TRUE(seen.starts_with("HTTP/1.1 101 ")) << seen;
  // This value is computed from the key in the request, so it shows that the handshake answered
  // this very request.
  EXPECT_NE(seen.find("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos) << seen;
  EXPECT_NE(seen.find("/ws?x=1 hi"), std::string::npos);

  // A Beast client; the connection is no longer the server's, so stop leaves it open.
  websocket::stream<tcp::socket> ws(io);
  ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
  ws.handshake("127.0.0.1", "/ws");
  EXPECT_EQ(round_trip(ws, "one"), "/ws one");
  server->stop();
  EXPECT_EQ(round_trip(ws, "two"), "/ws two");
  ws.close(websocket::close_code::normal);
}

TEST_F(UpgradeTest, ATlsConnectionIsHandedOverAndHttp2GetsThePlainAnswer) {
  start(tls_options());
  // The empty entry offers no ALPN, which leaves the server to know HTTP/1.1 by its first bytes
  // before it can hand the connection over.
  for (const std::string& alpn : {test::kAlpnHttp1, std::string()}) {
    SCOPED_TRACE(alpn.empty() ? "no ALPN" : "http/1.1");
    tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    websocket::stream<net::TlsSocket> ws(net::make_tls_socket(std::move(socket), pinned));
    // The offer travels in the first handshake message, so it has to be set before the handshake
    // below.
    if (!alpn.empty())
      SSL_set_alpn_protos(ws.next_layer().native_handle(), reinterpret_cast<const unsigned char*>(alpn.data()),
                          alpn.size());
    // The TLS handshake comes first, since the WebSocket request is sent inside the encrypted
    // connection.
    ws.next_layer().handshake(asio::ssl::stream_base::client);
    ws.handshake("localhost", "/ws?token=t");
    EXPECT_EQ(round_trip(ws, "hello"), "/ws?token=t hello");
    server->stop_accepting();
    EXPECT_EQ(round_trip(ws, "again"), "/ws?token=t again");
    // Goes further than stop_accepting(): even with the server object destroyed, the connection
    // handed over must go on working.
    server.reset();
    EXPECT_EQ(round_trip(ws, "still"), "/ws?token=t still");
    ws.close(websocket::close_code::normal);
    // Gives the next round, and the HTTP/2 part after the loop, a new server and port. It uses the
    // same certificate, so pinned still fits.
    start(tls_options());
  }

  test::TlsClient h2c(port, pinned, test::kAlpnH2);
  test::Http2Client h2(h2c.channel(), port);
  // HTTP/2 has no Upgrade header to switch a connection with, so the client gets the plain status
  // and body.
  auto answer = h2.wait(h2.submit({.method = "GET", .target = "/ws", .headers = {}, .body = {}}));
  EXPECT_EQ(answer.status, 426);
  EXPECT_EQ(answer.body, "upgrade over HTTP/1.1");
}

}  // namespace
}  // namespace tes
