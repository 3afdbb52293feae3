#pragma once
// What one peer may send on the presence socket. The interface sends at most one pointer
// message every 45 ms (about 22 a second), a selection change or a selection rectangle's start
// or end at once, and one message every 2 s; the allowance is well above that, so only a peer
// far beyond any interface's rate loses anything, and only its own messages or connection.
#include <chrono>
#include <cstdint>

namespace tes::session {

// A bucket of `burst` messages, refilled at `per_second`. A message beyond it is dropped; the
// dropped ones fill a second bucket of the same size, emptied at the same rate, and a peer
// that overruns that too (it keeps sending at more than twice the rate, or sends more than
// twice the burst at once) loses its connection.
struct PresenceRate {
  double per_second = 50;
  double burst = 100;
};

inline constexpr PresenceRate kPresenceRate{};

class PresenceAllowance {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Verdict : std::uint8_t { pass, drop, cut };

  PresenceAllowance(PresenceRate rate, Clock::time_point now);

  // The verdict on one message that arrived at `now` (times never go back).
  Verdict take(Clock::time_point now);

 private:
  PresenceRate rate_;
  double tokens_;         // messages that may pass now
  double overrun_ = 0;    // dropped messages not yet forgiven
  Clock::time_point at_;  // when the buckets were last brought up to date
};

}  // namespace tes::session
