#include "session/presence_rate.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace tes::session {
namespace {

using Clock = PresenceAllowance::Clock;
using Verdict = PresenceAllowance::Verdict;
using std::chrono::microseconds;
using std::chrono::milliseconds;

struct Tally {
  int passed = 0;
  int dropped = 0;
  std::optional<int> cut_at;  // the message that lost the connection
};

// `count` messages `gap` apart, at the default allowance; a pause of `pause` after the first
// `pause_after`.
Tally run(microseconds gap, int count, int pause_after = -1, milliseconds pause = {}) {
  Clock::time_point now{};
  PresenceAllowance allowance(kPresenceRate, now);
  Tally t;
  for (int i = 0; i < count && !t.cut_at; ++i) {
    if (i > 0) now += gap;
    if (i == pause_after) now += pause;
    switch (allowance.take(now)) {
      case Verdict::pass:
        ++t.passed;
        break;
      case Verdict::drop:
        ++t.dropped;
        break;
      case Verdict::cut:
        t.cut_at = i;
        break;
    }
  }
  return t;
}

TEST(PresenceRate, APeerWithinTheAllowanceLosesNothingAndOneFarBeyondItIsCut) {
  struct Case {
    const char* what;
    Tally got;
    int passed, dropped;
    std::optional<int> cut_at;
  };
  const std::vector<Case> cases = {
      // The interface's pointer rate, and the allowance's own rate, for a minute.
      {"one every 45 ms", run(milliseconds(45), 1334), 1334, 0, std::nullopt},
      {"one every 20 ms", run(milliseconds(20), 3000), 3000, 0, std::nullopt},
      // A burst passes whole, then waits for the bucket.
      {"the burst at once", run({}, 100), 100, 0, std::nullopt},
      // Twice the rate for a minute: the excess is dropped, the peer stays.
      {"one every 10 ms", run(milliseconds(10), 6000), 3100, 2900, std::nullopt},
      // Beyond the burst and its overrun at once: cut.
      {"300 at once", run({}, 300), 100, 100, 200},
      // About 11,700 a second: cut within a fiftieth of a second.
      {"one every 85 us", run(microseconds(85), 1000), 100, 100, 201},
      // A pause of 4 s forgives what was dropped and fills the bucket again.
      {"150 at once, a pause, 150 more", run({}, 300, 150, milliseconds(4000)), 200, 100, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.got.passed, c.passed, 2) << c.what;
    EXPECT_NEAR(c.got.dropped, c.dropped, 2) << c.what;
    ASSERT_EQ(c.got.cut_at.has_value(), c.cut_at.has_value()) << c.what;
    if (c.cut_at) {
      EXPECT_NEAR(*c.got.cut_at, *c.cut_at, 2) << c.what;
    }
  }
}

}  // namespace
}  // namespace tes::session
