// Time stamps in RFC 3339 form.
#include "util/time.hpp"

#include <chrono>
#include <cstdio>
#include <string>

namespace tes {

std::string format_rfc3339(NanoTime time) {
  using namespace std::chrono;
  // Rounding down with floor, not toward zero, gives a time before 1970 its own date: one second
  // before the epoch is 23:59:59 on 1969-12-31, and time minus day is never negative.
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  const auto nanos = static_cast<long long>(clock.subseconds().count());

  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                        static_cast<int>(clock.seconds().count()));
  if (nanos != 0) {
    // The coarsest unit that divides the nanoseconds exactly sets the width: 500'000'000 prints
    // ".500", while 1'500'000 is no whole number of milliseconds and prints ".001500".
    if (nanos % 1'000'000 == 0) n += std::snprintf(buf + n, sizeof buf - n, ".%03lld", nanos / 1'000'000);
    else if (nanos % 1'000 == 0) n += std::snprintf(buf + n, sizeof buf - n, ".%06lld", nanos / 1'000);
    else n += std::snprintf(buf + n, sizeof buf - n, ".%09lld", nanos);
  }
  std::string out(buf, static_cast<std::size_t>(n));
  out += "+00:00";
  return out;
}

std::string now_rfc3339() {
  return format_rfc3339(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

}  // namespace tes
