#pragma once
// A guest bridge started through the command table, in front of a TLS test host.
#include <gtest/gtest.h>

#include <string>

#include "dispatch/dispatch_support.hpp"
#include "guest_bridge/bridge_slot.hpp"
#include "guest_bridge/tls_test_host.hpp"
#include "json/write.hpp"
#include "support/http_client.hpp"

namespace tes::test {

inline constexpr std::string_view kNone = "(none)";

// The first value of an answer's header, kNone when it has none.
inline std::string header_text(const HttpAnswer& answer, std::string_view name) {
  const std::string* value = answer.header(name);
  return value ? *value : std::string(kNone);
}

class BridgeFixture : public ::testing::Test {
 protected:
  BridgeFixture() {
    states_.bridge_slot = std::make_shared<BridgeSlot>();
    context_.states = &states_;
  }
  ~BridgeFixture() override { call("stop_guest_bridge", "{}"); }

  // The command's answer text, "ERR …" for a failure.
  std::string call(std::string_view command, std::string_view args) {
    auto d = dispatch(command, args, context_);
    EXPECT_EQ(d.answers, 1) << command;
    return answer_text(d);
  }

  std::string start_args(std::string_view host, std::string_view fingerprint) {
    std::string out;
    json::Writer w(out);
    w.begin_object();
    w.key("host");
    w.string(host);
    w.key("fingerprint");
    w.string(fingerprint);
    w.end_object();
    return out;
  }

  // Starts a bridge and answers its port, 0 when it failed.
  std::uint16_t start(std::string_view host, std::string_view fingerprint) {
    const std::string answer = call("start_guest_bridge", start_args(host, fingerprint));
    const std::string prefix = "\"http://127.0.0.1:";
    if (!answer.starts_with(prefix) || !answer.ends_with("\"")) {
      ADD_FAILURE() << answer;
      return 0;
    }
    return static_cast<std::uint16_t>(std::stoi(answer.substr(prefix.size())));
  }
  std::uint16_t start_to_host() { return start(host_.address(), host_.fingerprint()); }

  ManagedStates states_;
  dispatch::DispatchContext context_;
  TlsTestHost host_;
};

}  // namespace tes::test
