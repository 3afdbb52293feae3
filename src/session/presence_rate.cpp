/*
 * Judges each message of one peer with two buckets, both brought up to date by elapsed time first.
 */
#include "session/presence_rate.hpp"

#include <algorithm>
#include <chrono>

namespace tes::session {

PresenceAllowance::PresenceAllowance(PresenceRate rate, Clock::time_point now)
    : rate_(rate), tokens_(rate.burst), at_(now) {}

PresenceAllowance::Verdict PresenceAllowance::take(Clock::time_point now) {
  if (now > at_) {
    const double refill = std::chrono::duration<double>(now - at_).count() * rate_.per_second;
    tokens_ = std::min(rate_.burst, tokens_ + refill);
    overrun_ = std::max(0.0, overrun_ - refill);
    at_ = now;
  }
  if (tokens_ >= 1) {
    tokens_ -= 1;
    return Verdict::pass;
  }
  overrun_ += 1;
  // At burst 100, 200 messages at one instant give 100 passes and 100 drops; the 201st is cut.
  return overrun_ > rate_.burst ? Verdict::cut : Verdict::drop;
}

}  // namespace tes::session
