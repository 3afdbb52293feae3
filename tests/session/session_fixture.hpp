#pragma once
// A hosted session over one open tab on a real database: the session server on this test
// program's own loopback address at port 57400 (the test-only address setting), beside the
// local API on port 0; the web-view events recorded and a change bus watched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "http_api/api_fixture.hpp"
#include "net/lan_address.hpp"
#include "records/node.hpp"
#include "session/curl_client.hpp"
#include "session/host_session.hpp"
#include "support/http_client.hpp"
#include "support/session_address.hpp"
#include "support/tls_client.hpp"

namespace tes::test {

// The start's answer; the fingerprint is its one group.
inline constexpr const char* kInfoPattern = R"re(\{"port":57400,"fingerprint":"([0-9a-f]{64})"\})re";

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv(kSessionTestAddressVariable, address.c_str(), 1);
    open_app_with_local_api(dir.path(), events, bus, app, local);
    if (HasFatalFailure()) return;
    receiver.emplace(bus->subscribe());
  }
  void TearDown() override { EXPECT_TRUE(session::stop_host_session(*slot)); }

  Result<std::string> host(const std::string& token, const std::string& role) {
    return session::host_session({app, bus, slot, &events}, token, role);
  }
  // Hosts with the token "tok"; remembers the fingerprint.
  void host_ok(const std::string& role = "editor") {
    auto info = host("tok", role);
    ASSERT_TRUE(info) << info.error();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(*info, m, std::regex(kInfoPattern))) << *info;
    fingerprint = m[1];
  }

  std::string url(const std::string& target) const { return "https://" + address + ":57400" + target; }
  // curl over the protocol ("--http1.1" or "--http2"), the token as a Bearer header.
  CurlRun curl(const std::string& protocol, const std::string& method, const std::string& target,
               std::vector<std::string> more = {}) {
    std::vector<std::string> args{protocol, "-X", method, "-H", "Authorization: Bearer tok"};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(url(target));
    return run_curl(args);
  }
  CurlRun curl_json(const std::string& protocol, const std::string& method, const std::string& target,
                    const std::string& body) {
    return curl(protocol, method, target, {"-H", "Content-Type: application/json", "--data-binary", body});
  }
  // Creates a node through the session; its id.
  std::string create_node(const std::string& title) {
    auto created = curl_json("--http1.1", "POST", "/api/nodes", R"({"title":")" + title + R"(","x":0,"y":0})");
    EXPECT_EQ(created.answer.status, 201) << created.output;
    auto node = records::decode_json<TesNode>(created.answer.body);
    return node ? node->id : "";
  }
  // A client pinned to the session's fingerprint, speaking HTTP/1.1.
  std::unique_ptr<TlsClient> client() {
    return std::make_unique<TlsClient>(address, 57400, pinned_client_config(fingerprint), kAlpnHttp1);
  }

  // What was announced since the last look: "changed" for each "api:graph-changed", then each
  // change-bus event as kind/action.
  std::string announced() {
    std::string out;
    for (const auto& e : events.sent) out += (e.first == "api:graph-changed" ? "changed" : e.first) + " ";
    events.sent.clear();
    while (auto e = receiver->try_recv()) out += e->kind + "/" + e->action + " ";
    return out;
  }

  const std::string address = session_test_address();
  TempDir dir;
  std::shared_ptr<SharedAppState> app;
  RecordingEvents events;
  std::shared_ptr<ChangeBus> bus = std::make_shared<ChangeBus>();
  std::shared_ptr<SessionSlot> slot = std::make_shared<SessionSlot>();
  std::unique_ptr<net::HttpServer> local;
  std::optional<ChangeReceiver> receiver;
  std::string fingerprint;
};

inline const char* const kProtocols[] = {"--http1.1", "--http2"};

}  // namespace tes::test
