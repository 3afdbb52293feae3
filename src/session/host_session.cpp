/*
 * Starts and stops the one session this program can host. Starting checks the token and the slot,
 * makes a certificate, binds the port, begins serving and parks the running task in the slot, then
 * answers with the port and fingerprint. Stopping takes the task back out and cancels it. The slot
 * is the shared state between the two, and it is reached only through its lock.
 */
#include "session/host_session.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/crash_log.hpp"
#include "app/data_folder.hpp"
#include "app/session_slot.hpp"
#include "http_api/api_state.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_server.hpp"
#include "net/lan_address.hpp"
#include "net/runtime.hpp"
#include "records/field_table.hpp"
#include "session/presence_channel.hpp"
#include "session/session_server.hpp"
#include "tls/session_certificate.hpp"
#include "tls/tls_config.hpp"
#include "util/panic.hpp"
#include "util/poison_mutex.hpp"
#include "util/result.hpp"
#include "util/unicode.hpp"

namespace tes::session {

namespace {

// Without a test address it listens on all IPv4 interfaces, so other machines on the network can
// connect.
std::string bind_host() { return session_test_address().value_or("0.0.0.0"); }

}  // namespace

TES_RECORD_TABLE(HostSessionInfo, req("port", &R::port), req("fingerprint", &R::fingerprint));

std::string serialize_host_session_info_text(std::uint16_t port, std::string_view fingerprint) {
  return records::to_text(HostSessionInfo{port, std::string(fingerprint)});
}

Result<std::string> host_session(const HostStates& states, std::string token, std::string role) {
  // Trimmed before the check, so a token of blanks alone is refused, and the trimmed form is what
  // the server later receives.
  token = trim_unicode_whitespace(token);
  if (token.empty()) return fail(std::string(kJoinTokenRequired));
  {
    // Poisoning is tested before the content is read. Both refusals come before any certificate is
    // made or port bound, so they leave nothing to undo.
    auto slot = states.slot->lock();
    if (slot.poisoned()) return fail(std::string(kPoisonedLockText));
    if (*slot) return fail(std::string(kSessionAlreadyRunning));
  }
  auto identity = TRY(generate_session_certificate(session_lan_ipv4()));
  // Built before answering, so a host is never told an address where nothing serves.
  auto tls = TRY(session_server_config(identity.certificate, identity.private_key));
  // Kept in one variable so that the address handed to the session matches the one bound.
  const std::string host = bind_host();
  auto server = net::HttpServer::bind(host, kSessionPort, session_server_options(std::move(tls)));
  if (!server)
    return fail("Couldn't start the session server on port " + std::to_string(kSessionPort) + ": " + server.error());
  // Token, role and server are moved in and must not be used below; the fingerprint stays in
  // identity for the answer.
  SessionServerInputs inputs{
      .state = http_api::ApiState{states.events, states.app, states.bus, http_readers::kSessionBodyLimit,
                                  std::make_shared<http_api::SessionServerState>(),
                                  std::make_shared<PresenceChannel>(kSessionBroadcastCapacity)},
      .token = std::move(token),
      .role = std::move(role),
      .server = std::move(*server),
      .address = host + ":" + std::to_string(kSessionPort),
      .presence_rate = states.presence_rate,
  };
  auto running = serve_session(std::move(inputs));
  {
    auto slot = states.slot->lock();
    if (slot.poisoned()) {
      // Serving has already begun and no slot holds the task, so a later stop could not reach it;
      // it is cancelled before the failure is returned.
      running->cancel();
      return fail(std::string(kPoisonedLockText));
    }
    *slot = std::move(running);
  }
  return serialize_host_session_info_text(kSessionPort, identity.fingerprint);
}

// The lambda owns all its arguments, so it does not depend on the caller's variables. It is
// mutable because token, role and result are moved out inside it.
void start_host_session(HostStates states, std::string token, std::string role, CommandAnswer answer) {
  net::run_blocking([states = std::move(states), token = std::move(token), role = std::move(role),
                     answer = std::move(answer)]() mutable {
    Result<std::string> result;
    try {
      result = host_session(states, std::move(token), std::move(role));
    } catch (...) {
      // A start that fails hard: recorded like a command's crash, and still answered.
      Panic panic = panic_from_exception(std::current_exception());
      // The log is written only if a data folder is found; the answer gets the crash text either
      // way.
      if (auto data = data_folder_path()) write_crash_log(*data / "logs" / "crash.log", panic);
      result = fail(panic.text());
    }
    answer(std::move(result));
  });
}

Status stop_host_session(SessionSlot& slot) {
  // Declared outside the block so that the task is cancelled and destroyed after the lock is
  // released.
  std::unique_ptr<RunningTask> running;
  {
    auto held = slot.lock();
    if (held.poisoned()) return fail(std::string(kPoisonedLockText));
    // Moving out leaves the slot empty, so the next start passes its check.
    running = std::move(*held);
  }
  // With no session running there is nothing to cancel, and the stop still succeeds.
  if (running) running->cancel();
  return {};
}

}  // namespace tes::session
