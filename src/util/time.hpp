#pragma once
// Time stamps: UTC in RFC 3339 form, "2025-03-01T09:15:02.5+00:00".
#include <chrono>
#include <string>

namespace tes {

using NanoTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// Date, "T", time, a fraction of 3, 6 or 9 digits (the fewest that hold the
// nanoseconds exactly; none when they are zero) and "+00:00", never "Z".
std::string format_rfc3339(NanoTime time);
// The current UTC time in that form.
std::string now_rfc3339();

}  // namespace tes
