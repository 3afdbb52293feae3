/*
 * Checks that nanosecond UTC times print as RFC 3339 text with no fraction or with three, six or
 * nine digits, whichever is the shortest exact form.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "util/time.hpp"

namespace {

using namespace std::chrono;

TEST(Time, FormatsFewestFractionDigits) {
  const tes::NanoTime base = sys_days{2025y / March / 1} + 9h + 15min + 2s;
  struct Case {
    nanoseconds fraction;
    const char* text;
  } cases[] = {
      {0ns, "2025-03-01T09:15:02+00:00"},
      {500ms, "2025-03-01T09:15:02.500+00:00"},
      {1ms, "2025-03-01T09:15:02.001+00:00"},
      {1us, "2025-03-01T09:15:02.000001+00:00"},
      {123'456us, "2025-03-01T09:15:02.123456+00:00"},
      {1ns, "2025-03-01T09:15:02.000000001+00:00"},
      {999'999'999ns, "2025-03-01T09:15:02.999999999+00:00"},
      {120'000'010ns, "2025-03-01T09:15:02.120000010+00:00"},
  };
  // For example, 120'000'010ns needs all nine digits because of its last 10ns, while 500ms keeps
  // its zeros to fill three.
  for (const auto& c : cases) EXPECT_EQ(tes::format_rfc3339(base + c.fraction), c.text);
  EXPECT_EQ(tes::format_rfc3339(tes::NanoTime{}), "1970-01-01T00:00:00+00:00");
  EXPECT_EQ(tes::format_rfc3339(sys_days{2024y / February / 29} + 23h + 59min + 59s), "2024-02-29T23:59:59+00:00");
  // Before the epoch the fraction still counts forward from the whole second.
  EXPECT_EQ(tes::format_rfc3339(tes::NanoTime{} - 1ns), "1969-12-31T23:59:59.999999999+00:00");
}

TEST(Time, NowHasTheStampForm) {
  const std::string now = tes::now_rfc3339();
  EXPECT_TRUE(
      std::regex_match(now, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.(\d{3}|\d{6}|\d{9}))?\+00:00)")))
      << now;
  // Comparing as text works because four-digit years sort in number order.
  EXPECT_GE(now.substr(0, 4), "2024");
}

}  // namespace
