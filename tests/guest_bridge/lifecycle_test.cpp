/*
 * Starts and stops the guest bridge through its two commands and checks what a client of its local
 * port gets. A test starts a bridge through the fixture, which gives back the port or 0 on
 * failure, and sends plain HTTP there. It then compares the answer with what the host behind the
 * bridge recorded. Whether an earlier bridge is gone is judged by its old port giving no answer.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>

#include "guest_bridge/bridge_fixture.hpp"
#include "support/http_client.hpp"

namespace tes::test {
namespace {

// The cast to unsigned char matters because std::toupper is undefined for a negative char.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// No answer comes from the port: the connection is refused, or closed unanswered.
bool refuses(std::uint16_t port) { return http1(port, {.target = "/api/ping"}).status == 0; }

using GuestBridge = BridgeFixture;

TEST_F(GuestBridge, StartsTrimmedAndPinnedAndAnswersThroughTheHost) {
  // Both values carry padding, and the fingerprint is in upper case, so the pin matches only if
  // the bridge trims and ignores case.
  const std::uint16_t port = start(" " + host_.address() + " ", " " + upper(host_.fingerprint()) + " \n");
  ASSERT_NE(port, 0);
  auto got = http1(port, {.target = "/api/ping", .headers = {{"Authorization", "Bearer T"}}});
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, R"({"status":"ok","version":"1.0"})");
  ASSERT_TRUE(got.header("content-type"));
  EXPECT_EQ(*got.header("content-type"), "application/json");
  ASSERT_TRUE(got.header("access-control-allow-origin"));
  EXPECT_EQ(*got.header("access-control-allow-origin"), "*");
  // The host's answer does carry a Content-Length, so its absence here shows that the bridge does
  // not hand that field on.
  EXPECT_FALSE(got.header("content-length"));

  auto seen = host_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/api/ping");
  EXPECT_EQ(seen[0].alpn, "http/1.1");
  ASSERT_TRUE(seen[0].header("authorization"));
  EXPECT_EQ(*seen[0].header("authorization"), "Bearer T");
  ASSERT_TRUE(seen[0].header("host"));
  // The Host field names the host's own address, not the local port the client connected to.
  EXPECT_EQ(*seen[0].header("host"), host_.address());
}

TEST_F(GuestBridge, AFailedStartLeavesNoBridgeRunning) {
  struct Case {
    const char* name;
    std::string host;
    std::string fingerprint;
    std::string error;
  } cases[] = {
      {"blank host", " \t ", host_.fingerprint(), "Missing host address."},
      {"both blank", "", "  ", "Missing host address."},
      {"blank fingerprint", host_.address(), " ", "Missing host certificate fingerprint."},
  };
  // A working bridge is started before each bad start, so that its port going silent proves the
  // failed start also ended the running one. With both values blank the host is reported, since it
  // is checked first.
  for (const auto& c : cases) {
    const std::uint16_t before = start_to_host();
    ASSERT_NE(before, 0) << c.name;
    EXPECT_EQ(call("start_guest_bridge", start_args(c.host, c.fingerprint)), "ERR " + c.error) << c.name;
    EXPECT_TRUE(refuses(before)) << c.name;
  }
  // An absent key is refused with another message than a blank value.
  EXPECT_EQ(call("start_guest_bridge", R"({"host":"h"})"),
            "ERR invalid args `fingerprint` for command `start_guest_bridge`: command start_guest_bridge missing "
            "required key fingerprint");
}

TEST_F(GuestBridge, ASecondStartReplacesTheFirstAndStopsAnswerNull) {
  const std::uint16_t first = start_to_host();
  const std::uint16_t second = start_to_host();
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_TRUE(refuses(first));
  EXPECT_EQ(http1(second, {.target = "/api/ping"}).status, 200);

  EXPECT_EQ(call("stop_guest_bridge", "{}"), "null");
  EXPECT_TRUE(refuses(second));
  // No bridge is left by now, and stopping still answers null, so a caller may stop twice.
  EXPECT_EQ(call("stop_guest_bridge", "{}"), "null");
}

TEST_F(GuestBridge, APoisonedSlotRefusesBothCommands) {
  // Stands for a task that failed while holding the slot's lock; both commands must report it
  // instead of using the slot.
  states_.bridge_slot->server.poison();
  EXPECT_EQ(call("start_guest_bridge", start_args(host_.address(), host_.fingerprint())),
            "ERR poisoned lock: another task failed inside");
  EXPECT_EQ(call("stop_guest_bridge", "{}"), "ERR poisoned lock: another task failed inside");
  states_.bridge_slot->server.clear_poison();
}

TEST_F(GuestBridge, PreflightsAreAnsweredByTheBridgeAlone) {
  const std::uint16_t port = start_to_host();
  // The last target carries a query and an arbitrary path, to show that the answer does not depend
  // on the route.
  for (const char* target : {"/api/nodes", "/ws", "/anything?x=1"}) {
    auto got = http1(port, {.method = "OPTIONS",
                            .target = target,
                            .headers = {{"Origin", "tessarin://localhost"},
                                        {"Access-Control-Request-Method", "POST"},
                                        {"Access-Control-Request-Headers", "authorization,content-type"}}});
    EXPECT_EQ(got.status, 200) << target;
    EXPECT_EQ(got.body, "") << target;
    // The requested header list is echoed instead of "*", because browsers do not let the wildcard
    // cover Authorization.
    for (auto [name, value] :
         {std::pair{"access-control-allow-origin", "*"}, std::pair{"access-control-allow-methods", "*"},
          std::pair{"access-control-allow-headers", "authorization,content-type"}}) {
      ASSERT_TRUE(got.header(name)) << target << " " << name;
      EXPECT_EQ(*got.header(name), value) << target << " " << name;
    }
  }
  EXPECT_TRUE(host_.requests().empty());
}

}  // namespace
}  // namespace tes::test
