// Starting and stopping a hosted session: the answer, the served certificate, the refusals,
// the port freed at once by a stop, and the command run as a background task.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "app/managed_states.hpp"
#include "dispatch/command_row.hpp"
#include "dispatch/dispatch.hpp"
#include "session/curl_client.hpp"
#include "session/host_session.hpp"
#include "session/session_fixture.hpp"
#include "tls/fingerprint.hpp"
#include "util/result.hpp"

namespace tes::test {
namespace {

// The memory BIO owns the bytes `data` points to, so they are copied into the string before the
// BIO is freed.
std::string printed(const std::function<void(BIO*)>& print) {
  BIO* bio = BIO_new(BIO_s_mem());
  print(bio);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

// Given a null pointer, i2d_X509 allocates the buffer itself, and the caller has to free it.
std::string der_fingerprint(X509* cert) {
  unsigned char* der = nullptr;
  int size = i2d_X509(cert, &der);
  std::string fp = sha256_fingerprint({der, static_cast<std::size_t>(size)});
  OPENSSL_free(der);
  return fp;
}

TEST_F(SessionTest, StartAnswersThePortAndTheServedCertificatesFingerprint) {
  testing::internal::CaptureStderr();
  // The blanks around the token are deliberate: the ping at the end sends it without them and must
  // still be let in.
  auto info = host("  AB12-CD34-EF56  ", "editor");
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(log, "[Tessarin session] Hosting (editor, TLS) on " + address + ":57400\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(*info, m, std::regex(kInfoPattern))) << *info;
  // client() pins this fingerprint, so it has to be stored before the connection is made.
  fingerprint = m[1];

  auto c = client();
  ASSERT_TRUE(c->connected()) << c->error();
  X509* cert = c->peer_certificate();
  ASSERT_NE(cert, nullptr);
  // The hash is computed here from the certificate received in the handshake, which ties the
  // start's answer to what is really served.
  EXPECT_EQ(der_fingerprint(cert), fingerprint);
  char curve[64] = {};
  ASSERT_TRUE(EVP_PKEY_get_group_name(X509_get0_pubkey(cert), curve, sizeof curve, nullptr));
  EXPECT_STREQ(curve, "prime256v1");
  EXPECT_EQ(printed([&](BIO* b) {
              X509V3_EXT_print(b, X509_get_ext(cert, X509_get_ext_by_NID(cert, NID_subject_alt_name, -1)), 0, 0);
            }),
            "DNS:localhost, IP Address:" + address);
  // ASN1_TIME_print pads the day to two places, hence the two blanks before the 1.
  EXPECT_EQ(printed([&](BIO* b) { ASN1_TIME_print(b, X509_get0_notBefore(cert)); }), "Jan  1 00:00:00 1975 GMT");
  EXPECT_EQ(printed([&](BIO* b) { ASN1_TIME_print(b, X509_get0_notAfter(cert)); }), "Jan  1 00:00:00 4096 GMT");

  // The server expects the token without the blanks around it.
  auto ping = c->http1(57400, {.target = "/api/ping", .headers = {{"Authorization", "Bearer AB12-CD34-EF56"}}});
  EXPECT_EQ(ping.status, 200);
  EXPECT_EQ(ping.body, R"({"status":"ok","version":"1.0"})");
}

TEST_F(SessionTest, StartRefusesBlankTokensASecondSessionAndAHeldPort) {
  // The last case holds an ideographic space and a no-break space, so blank covers more than the
  // ASCII blanks.
  for (const char* blank : {"", "   ", "\t\n", "\u3000 \u00a0"}) {
    auto refused = host(blank, "editor");
    ASSERT_FALSE(refused) << blank;
    EXPECT_EQ(refused.error(), "A join token is required to host a session.");
  }
  // A refused start must leave the slot empty, or the next start would be told that a session is
  // running.
  EXPECT_FALSE(*slot->lock());

  host_ok();
  auto second = host("other", "editor");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "A session is already running.");
  ASSERT_TRUE(session::stop_host_session(*slot));
  ASSERT_TRUE(session::stop_host_session(*slot));  // none running: the same success

  // Another program holds the port.
  int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(57400);
  ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
  // This bind doubles as a check of the stop above: the holder sets no address reuse, so it gets
  // the port only if the session's listener is gone.
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  auto held = host("tok", "editor");
  ::close(holder);
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error(), "Couldn't start the session server on port 57400: Address already in use");
  EXPECT_FALSE(*slot->lock());
  // The failed start must leave nothing behind: the same slot hosts normally once the port is
  // free.
  host_ok();
}

TEST_F(SessionTest, APoisonedSlotRefusesBothCommands) {
  slot->poison();
  auto started = host("tok", "editor");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "poisoned lock: another task failed inside");
  auto stopped = session::stop_host_session(*slot);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), "poisoned lock: another task failed inside");
  // TearDown stops the session through this same slot and expects success, which a poisoned lock
  // would refuse.
  slot->clear_poison();
}

TEST_F(SessionTest, TwentyStopsAndStartsInARowEachServeANewCertificate) {
  std::set<std::string> seen;
  // Each round binds the port right after the previous stop, and `c` is still connected when its
  // own session is stopped. host_ok renews `fingerprint` each time, so the client pins the current
  // certificate.
  for (int i = 0; i < 20; ++i) {
    host_ok();
    auto c = client();
    ASSERT_TRUE(c->connected()) << i << ": " << c->error();
    EXPECT_EQ(der_fingerprint(c->peer_certificate()), fingerprint);
    seen.insert(fingerprint);
    ASSERT_TRUE(session::stop_host_session(*slot));
  }
  // A set keeps equal values once, so 20 entries after 20 rounds mean no certificate was served
  // twice.
  EXPECT_EQ(seen.size(), 20u);
}

// The commands through the command table: the start answers later from its own task.
TEST_F(SessionTest, TheCommandsRunThroughTheTable) {
  ManagedStates states{.app_state = app, .change_bus = bus, .session_slot = slot};
  dispatch::DispatchContext context{&states, &events};
  auto call = [&](std::string_view name, std::string_view args) {
    // The promise can't be copied, so the callback holds it through a shared pointer; it also
    // stays alive for as long as the callback does, whichever task answers.
    auto answered = std::make_shared<std::promise<Result<std::string>>>();
    auto future = answered->get_future();
    EXPECT_TRUE(dispatch::dispatch_command(name, args, context,
                                           [answered](Result<std::string> r) { answered->set_value(std::move(r)); }));
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return future.get();
  };
  // The token is sent with blanks around it, and the curl call below uses it without them.
  auto started = call("start_host_session", R"({"token":" tok ","role":"read-only"})");
  ASSERT_TRUE(started) << started.error();
  EXPECT_TRUE(std::regex_match(*started, std::regex(kInfoPattern)));
  auto again = call("start_host_session", R"({"token":"tok","role":"editor"})");
  // Picks the error text when the call failed, so an unexpected success shows its value in the
  // failure message.
  EXPECT_EQ(again ? *again : again.error(), "A session is already running.");
  auto role = run_curl({"-H", "Authorization: Bearer tok", url("/api/session")});
  // Still "read-only": the refused second start, which asked for "editor", has not changed the
  // running session's role.
  EXPECT_EQ(role.answer.body, R"({"role":"read-only"})");
  auto stopped = call("stop_host_session", "{}");
  // The stop has no value to give, so its successful answer is the JSON text null.
  EXPECT_EQ(stopped ? *stopped : stopped.error(), "null");
  EXPECT_FALSE(*slot->lock());
  // The slot is empty again here, so the refusal can only come from the missing argument and not
  // from a running session.
  auto missing = call("start_host_session", R"({"token":"tok"})");
  EXPECT_EQ(missing ? *missing : missing.error(),
            "invalid args `role` for command `start_host_session`: command start_host_session missing required key "
            "role");
}

}  // namespace
}  // namespace tes::test
