#pragma once
// Hosting a shared session: the commands that start and stop the session server, and the
// answer the host's interface gets.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/event_sink.hpp"
#include "app/session_slot.hpp"
#include "records/field_table.hpp"
#include "session/presence_rate.hpp"
#include "util/result.hpp"

namespace tes::session {

inline constexpr std::string_view kJoinTokenRequired = "A join token is required to host a session.";
inline constexpr std::string_view kSessionAlreadyRunning = "A session is already running.";

struct HostSessionInfo {
  std::uint32_t port = 0;
  std::string fingerprint;
  static const records::Table<HostSessionInfo>& table();
};

// {"port":PORT,"fingerprint":"…"}.
std::string serialize_host_session_info_text(std::uint16_t port, std::string_view fingerprint);

// What a session works on: the application's states and the web view's events.
struct HostStates {
  std::shared_ptr<SharedAppState> app;
  std::shared_ptr<ChangeBus> bus;
  std::shared_ptr<SessionSlot> slot;
  EventSink* events = nullptr;
  // What each presence peer may send; none (no limit) only for benchmarks of the socket itself.
  std::optional<PresenceRate> presence_rate = kPresenceRate;
};

// The start's steps on the calling thread: the trimmed token, a free slot, the certificate
// and its TLS configuration, the listener on port 57400, then the server in the slot. Answers
// the HostSessionInfo text.
Result<std::string> host_session(const HostStates& states, std::string token, std::string role);

using CommandAnswer = std::function<void(Result<std::string>)>;

// `host_session` as a task of the runtime; `answer` is called once, from that task.
void start_host_session(HostStates states, std::string token, std::string role, CommandAnswer answer);

// Takes the server out of the slot and ends it: its listener and every connection it accepted
// are closed before this returns. No session is the same success.
Status stop_host_session(SessionSlot& slot);

}  // namespace tes::session
