/*
 * Runs real TLS handshakes inside one thread, between a server set up from a freshly generated
 * session certificate and a client that knows only a fingerprint pin. A helper drives both ends
 * over a socket pair and reduces the result to a plain record, which the first test compares with
 * a table of pins, hosts, protocol lists and version limits. The other two tests need no
 * connection: they feed mismatched or malformed input to the server configuration, and library
 * messages to the function that words a failure for the user.
 */
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "tls/openssl_error.hpp"
#include "tls/session_certificate.hpp"
#include "tls/tls_config.hpp"

namespace {

using tes::TlsConfig;

// The default value is also the answer when no socket pair can be made. The last three fields are
// filled only after both ends have finished, so after a failure they keep these defaults.
struct Outcome {
  bool connected = false;
  std::string client_error;
  std::string protocol;     // agreed by ALPN, empty when none
  std::string server_name;  // as the server saw it, empty when none
  int version = 0;
};

// One client handshake against the server configuration over a connected socket pair, both
// ends driven from this thread; bounded in rounds and in time.
Outcome handshake(const TlsConfig& server_config, const TlsConfig& client_config, const std::string& host,
                  const std::string& alpn_wire, int max_version) {
  int fds[2];
  // Non-blocking sockets let one thread play both ends. A blocking SSL_connect would wait for a
  // server reply that this same thread has yet to produce.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return {};
  SSL* server = SSL_new(server_config.get());
  SSL* client = SSL_new(client_config.get());
  SSL_set_fd(server, fds[0]);
  SSL_set_fd(client, fds[1]);
  EXPECT_TRUE(tes::set_server_name(client, host));
  // The list is in wire form, each name preceded by its length byte. With an empty string the
  // client offers no ALPN at all.
  if (!alpn_wire.empty())
    SSL_set_alpn_protos(client, reinterpret_cast<const unsigned char*>(alpn_wire.data()), alpn_wire.size());
  // This is only an upper limit, so a TLS 1.2 case forces the older handshake on a server that
  // would also accept 1.3.
  SSL_set_max_proto_version(client, max_version);

  Outcome outcome;
  bool client_done = false, server_done = false, failed = false;
  // At most 100 rounds with up to 50 ms of waiting each, so a stalled handshake gives up after
  // about five seconds, unconnected and with an empty client_error.
  for (int round = 0; round < 100 && !(client_done && server_done) && !failed; ++round) {
    if (!client_done) {
      const int r = SSL_connect(client);
      // SSL_get_error also looks at the thread's error queue, which both ends share here, so it
      // has to follow its own call directly.
      const int why = SSL_get_error(client, r);
      if (r == 1) client_done = true;
      else if (why != SSL_ERROR_WANT_READ && why != SSL_ERROR_WANT_WRITE) {
        // The text is taken before the server gets another turn, while the queue still holds the
        // client's own error.
        outcome.client_error = tes::pinned_failure_text(tes::take_openssl_error("handshake failed"));
        failed = true;
      }
    }
    if (!server_done && !failed) {
      const int r = SSL_accept(server);
      const int why = SSL_get_error(server, r);
      if (r == 1) server_done = true;
      else if (why != SSL_ERROR_WANT_READ && why != SSL_ERROR_WANT_WRITE) failed = true;
    }
    pollfd wait[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (!(client_done && server_done) && !failed) poll(wait, 2, 50);
  }
  // Errors left by the server's side would otherwise stay in the queue and distort SSL_get_error
  // in the next case.
  ERR_clear_error();
  // Both flags count because the ends finish at different moments: in TLS 1.3 the client is done
  // first, while the server still has to read its last message.
  outcome.connected = client_done && server_done;
  if (outcome.connected) {
    const unsigned char* protocol = nullptr;
    unsigned int size = 0;
    SSL_get0_alpn_selected(client, &protocol, &size);
    outcome.protocol.assign(reinterpret_cast<const char*>(protocol), size);
    if (const char* name = SSL_get_servername(server, TLSEXT_NAMETYPE_host_name)) outcome.server_name = name;
    outcome.version = SSL_version(client);
  }
  // SSL_set_fd does not hand over ownership of the descriptors, so they are closed separately
  // after the SSL objects are gone.
  SSL_free(client);
  SSL_free(server);
  close(fds[0]);
  close(fds[1]);
  return outcome;
}

std::string upper(std::string text) {
  // The cast matters because std::toupper is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string with_colons(const std::string& hex) {
  std::string out;
  // Puts a colon before every pair of digits but the first: "a1b2c3" becomes "a1:b2:c3".
  for (std::size_t i = 0; i < hex.size(); i += 2) out += (i ? ":" : "") + hex.substr(i, 2);
  return out;
}

// The explicit size counts the length bytes too: 1 + 2 for h2 and 1 + 8 for http/1.1 make 12.
const std::string kBoth("\x02h2\x08http/1.1", 12);
const std::string kHttp1("\x08http/1.1", 9);
const std::string kHttp1ThenH2("\x08http/1.1\x02h2", 12);

TEST(PinnedHandshake, AcceptsOnlyThePinnedCertificate) {
  const auto session = tes::generate_session_certificate("127.0.0.1");
  // Both certificates name the same host, so a refusal in the cases below can come only from the
  // fingerprint.
  const auto other = tes::generate_session_certificate("127.0.0.1");
  ASSERT_TRUE(session && other);
  const auto server = tes::session_server_config(session->certificate, session->private_key);
  ASSERT_TRUE(server) << server.error();
  const std::string& f = session->fingerprint;

  struct Case {
    const char* name;
    std::string pin;
    std::string host;
    std::string alpn;
    int max_version;
    std::string error;  // empty: connects
    std::string protocol;
    std::string server_name;
  } cases[] = {
      {"pin, both protocols", f, "localhost", kBoth, TLS1_3_VERSION, "", "h2", "localhost"},
      {"upper-case pin, TLS 1.2", upper(f), "localhost", kHttp1, TLS1_2_VERSION, "", "http/1.1", "localhost"},
      // The server's order decides; an IP address is not sent as a server name.
      {"client prefers http/1.1", f, "127.0.0.1", kHttp1ThenH2, TLS1_3_VERSION, "", "h2", ""},
      {"no ALPN, IPv6 host", f, "::1", "", TLS1_3_VERSION, "", "", ""},
      // Neither the name nor anything but the fingerprint is checked.
      {"another host name", f, "other.example", kBoth, TLS1_3_VERSION, "", "h2", "other.example"},
      {"another certificate", other->fingerprint, "localhost", kBoth, TLS1_3_VERSION,
       "session cert fingerprint mismatch", "", ""},
      {"another certificate, TLS 1.2", other->fingerprint, "localhost", kBoth, TLS1_2_VERSION,
       "session cert fingerprint mismatch", "", ""},
      {"pin with colons", with_colons(f), "localhost", kBoth, TLS1_3_VERSION, "session cert fingerprint mismatch", "",
       ""},
      {"empty pin", "", "localhost", kBoth, TLS1_3_VERSION, "session cert fingerprint mismatch", "", ""},
  };
  for (const auto& c : cases) {
    const Outcome got = handshake(*server, tes::pinned_client_config(c.pin), c.host, c.alpn, c.max_version);
    EXPECT_EQ(got.connected, c.error.empty()) << c.name;
    EXPECT_EQ(got.client_error, c.error) << c.name;
    // Refused cases stop here, so the empty protocol and server name in their rows are never
    // compared.
    if (!got.connected) continue;
    EXPECT_EQ(got.protocol, c.protocol) << c.name;
    EXPECT_EQ(got.server_name, c.server_name) << c.name;
    EXPECT_EQ(got.version, c.max_version) << c.name;
  }
}

TEST(PinnedHandshake, ServerConfigRefusesAKeyThatIsNotTheCertificates) {
  const auto session = tes::generate_session_certificate("");
  const auto other = tes::generate_session_certificate("");
  ASSERT_TRUE(session && other);
  const std::vector<unsigned char> garbage = {0x30, 0x03, 0x02, 0x01, 0x00};
  struct Case {
    const char* name;
    // The cases refer to the vectors above instead of copying them, so those must outlive the
    // loop.
    const std::vector<unsigned char>& certificate;
    const std::vector<unsigned char>& key;
  } cases[] = {
      {"another session's key", session->certificate, other->private_key},
      {"not a certificate", garbage, session->private_key},
      {"not a key", session->certificate, garbage},
  };
  for (const auto& c : cases) {
    const auto config = tes::session_server_config(c.certificate, c.key);
    ASSERT_FALSE(config) << c.name;
    EXPECT_FALSE(config.error().empty()) << c.name;
  }
}

TEST(PinnedHandshake, FailureTextNamesTheMismatchOnlyForAVerifyFailure) {
  struct Case {
    const char* library;
    const char* reported;
  } cases[] = {
      {"certificate verify failed", "session cert fingerprint mismatch"},
      {"certificate verify failed (SSL routines)", "session cert fingerprint mismatch"},
      {"unexpected eof while reading", "unexpected eof while reading"},
  };
  for (const auto& c : cases) EXPECT_EQ(tes::pinned_failure_text(c.library), c.reported);
}

}  // namespace
