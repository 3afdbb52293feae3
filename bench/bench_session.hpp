#pragma once
// A hosted session for the benchmarks: one open tab, served over TLS on this program's own
// loopback address at port 57400 (the test-only address setting) under the token
// "bench-token", and guest bridges towards it. A failed step ends the program.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/tab_database.hpp"
#include "app/tabs.hpp"
#include "bench_timing.hpp"
#include "commands/graph_export.hpp"
#include "guest_bridge/guest_bridge.hpp"
#include "net/lan_address.hpp"
#include "records/field_table.hpp"
#include "session/host_session.hpp"
#include "support/session_address.hpp"

namespace tes::bench {

inline constexpr const char* kSessionToken = "bench-token";

[[noreturn]] inline void give_up(const char* what, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", what, why.c_str());
  std::exit(1);
}

class BenchSession {
 public:
  BenchSession() {
    ::setenv(kSessionTestAddressVariable, address.c_str(), 1);
    auto opened = open_tab_database(*app->lock(), "Session", "00000000-0000-0000-0000-000000000001", graph_hash_of);
    if (!opened) give_up("tab", opened.error());
    // The presence socket's own throughput is measured: no peer is held to the interface's rate.
    auto info = session::host_session({app, bus, slot, nullptr, std::nullopt}, kSessionToken, "editor");
    if (!info) give_up("host", info.error());
    auto decoded = records::decode_json<session::HostSessionInfo>(*info);
    if (!decoded) give_up("host", decoded.error());
    fingerprint = decoded->fingerprint;
  }
  ~BenchSession() { (void)session::stop_host_session(*slot); }
  BenchSession(const BenchSession&) = delete;
  BenchSession& operator=(const BenchSession&) = delete;

  // "address:57400", as a guest's bridge is given it.
  std::string host() const { return address + ":" + std::to_string(port); }

  // Starts a guest bridge in `bridge` towards `host` trusting `pin`; its port.
  static std::uint16_t start_bridge(BridgeSlot& bridge, const std::string& host, const std::string& pin) {
    auto base = start_guest_bridge(bridge, host, pin);
    if (!base) give_up("bridge", base.error());
    return static_cast<std::uint16_t>(std::stoi(base->substr(base->rfind(':') + 1)));
  }
  std::uint16_t start_bridge(BridgeSlot& bridge) const { return start_bridge(bridge, host(), fingerprint); }

  const std::string address = test::session_test_address();
  const std::uint16_t port = kSessionPort;
  BenchFolder folder;
  std::shared_ptr<SharedAppState> app = std::make_shared<SharedAppState>(AppState{"", folder.path(), {}});
  std::shared_ptr<ChangeBus> bus = std::make_shared<ChangeBus>();
  std::shared_ptr<SessionSlot> slot = std::make_shared<SessionSlot>();
  std::string fingerprint;
};

}  // namespace tes::bench
