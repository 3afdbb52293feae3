#pragma once
// What the loopback benchmarks share: timing a step over several runs (median and least, in
// milliseconds), one request on a new HTTP/1.1 connection, the plain-SQLite read floor, and
// the projects folder of one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>
#include <initializer_list>

#include <sys/resource.h>
#include <unistd.h>

#include "app/config_files.hpp"
#include "db/sqlite.hpp"
#include "support/http_client.hpp"

namespace tes::bench {

struct Timing {
  double median = 0;
  double least = 0;
};

// Times one run of `step` into `times`; a failed run ends the program.
inline void time_once(const std::function<bool()>& step, std::vector<double>& times) {
  auto start = std::chrono::steady_clock::now();
  if (!step()) {
    std::fprintf(stderr, "run failed\n");
    std::exit(1);
  }
  times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

// The median and the least of the times.
inline Timing timing_of(std::vector<double>& times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

// Runs `prepare` untimed, then `once` timed, `runs` times; a failed run ends the program.
inline Timing time_ms(int runs, const std::function<void()>& prepare, const std::function<bool()>& once) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    time_once(once, times);
  }
  return timing_of(times);
}

inline Timing time_ms(int runs, const std::function<bool()>& once) {
  return time_ms(runs, [] {}, once);
}

// Two steps timed in turn: each one's times, and the median of the runs' ratios (the first
// step's time over the second's in the same turn).
struct PairTiming {
  Timing first;
  Timing second;
  double ratio = 0;
};

// Times two steps in turn, `runs` times each, the one going first changing every run: a slow
// phase of a shared machine then weighs on both, not on the one timed in it alone, and the
// ratio of each turn compares the two in the same phase. Each step's `prepare` runs untimed
// just before it.
inline PairTiming time_pair_ms(int runs, const std::function<void()>& prepare_a, const std::function<bool()>& a,
                               const std::function<void()>& prepare_b, const std::function<bool()>& b) {
  std::vector<double> first;
  std::vector<double> second;
  const auto run_a = [&] {
    prepare_a();
    time_once(a, first);
  };
  const auto run_b = [&] {
    prepare_b();
    time_once(b, second);
  };
  for (int i = 0; i < runs; ++i) {
    if (i % 2 == 0) {
      run_a();
      run_b();
    } else {
      run_b();
      run_a();
    }
  }
  std::vector<double> ratios(first.size());
  for (std::size_t i = 0; i < first.size(); ++i) ratios[i] = first[i] / second[i];
  std::sort(ratios.begin(), ratios.end());
  return {timing_of(first), timing_of(second), ratios[ratios.size() / 2]};
}

inline PairTiming time_pair_ms(int runs, const std::function<bool()>& a, const std::function<bool()>& b) {
  return time_pair_ms(runs, [] {}, a, [] {}, b);
}

// Processor time of the whole program so far (every thread, user and system), in seconds: a
// cost that does not depend on what else the machine runs.
inline double process_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline std::string load_average() {
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

// The floor of the reads: every column of every row of each query, as text.
inline bool read_rows_as_text(db::Connection& conn, std::initializer_list<const char*> queries, std::size_t& cells) {
  for (const char* sql : queries) {
    auto stmt = conn.prepare(sql);
    if (!stmt) return false;
    std::vector<std::string> row;
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      row.clear();
      for (int c = 0; c < stmt->column_count(); ++c) {
        auto text = sqlite3_column_text(stmt->handle(), c);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      cells += row.size();
    }
  }
  return true;
}

// The body, when there is one, goes as JSON.
inline test::HttpAnswer request(std::uint16_t port, std::string method, std::string target, std::string body = {}) {
  std::vector<net::Header> headers;
  if (!body.empty()) headers.push_back({"Content-Type", "application/json"});
  return test::http1(port, {.method = std::move(method),
                            .target = std::move(target),
                            .headers = std::move(headers),
                            .body = std::move(body)});
}

// A projects folder for one run with the API switched on (`token` its key), removed at the end.
class BenchFolder {
 public:
  explicit BenchFolder(std::string token = "")
      : path_(std::filesystem::temp_directory_path() / ("tessarin-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    if (!save_api_config(path_, ApiConfig{true, std::move(token), 0})) {
      std::fprintf(stderr, "cannot write the API configuration\n");
      std::exit(1);
    }
  }
  // A server that is still letting go of a database may remove its side files meanwhile: a
  // second pass takes what the first could not.
  ~BenchFolder() {
    std::error_code failed;
    std::filesystem::remove_all(path_, failed);
    if (failed) std::filesystem::remove_all(path_, failed);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tes::bench
