// GET /api/ping of the local API over kept-alive HTTP/1.1, driven by wrk with 64 connections,
// beside nginx answering `return 200` in the same run: requests per second and processor time
// per request of each server (every thread or worker process, user and system), in turns.
// nginx and wrk come from Debian (apt-get install nginx wrk); both servers bind 127.0.0.1.
//
//   ping_nginx_bench [seconds per round=5] [rounds=3] [connections=64]
//   ping_nginx_bench --ours SECONDS   only the local API, for a profiler (no nginx)
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_local_api.hpp"
#include "bench_timing.hpp"
#include "support/http_client.hpp"

using namespace tes;

namespace {

// A port on 127.0.0.1 that was free a moment ago.
std::uint16_t free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&at), size) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0;
  ::close(fd);
  return bound ? ntohs(at.sin_port) : 0;
}

bool installed(const char* program) {
  const std::string probe = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// Processor seconds of one process so far (user and system), from /proc; 0 when it is gone.
double cpu_seconds_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The process and its children (nginx's master and workers).
std::vector<pid_t> family_of(pid_t parent) {
  std::vector<pid_t> out{parent};
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream in(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    fields >> state >> ppid;
    if (ppid == parent) out.push_back(std::stoi(name));
  }
  return out;
}

struct Round {
  double requests_per_second = 0;
  double cpu_us_per_request = 0;
};

// Runs wrk against `port` for `seconds`; `cpu` reads the server's processor seconds so far.
bool run_wrk(std::uint16_t port, int seconds, int connections, const std::function<double()>& cpu, Round& round) {
  const std::string command = "wrk -t4 -c" + std::to_string(connections) + " -d" + std::to_string(seconds) +
                              "s http://127.0.0.1:" + std::to_string(port) + "/api/ping 2>&1";
  const double before = cpu();
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return false;
  std::string text;
  char chunk[4096];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, out)) text.append(chunk, n);
  if (::pclose(out) != 0) return std::fprintf(stderr, "wrk failed:\n%s", text.c_str()), false;
  const double used = cpu() - before;
  if (text.find("Non-2xx") != std::string::npos || text.find("Socket errors") != std::string::npos)
    return std::fprintf(stderr, "wrk saw failures:\n%s", text.c_str()), false;
  auto at = text.find(" requests in ");
  auto rate = text.find("Requests/sec:");
  if (at == std::string::npos || rate == std::string::npos) return false;
  auto start = text.rfind('\n', at);
  const double requests = std::stod(text.substr(start == std::string::npos ? 0 : start + 1, at));
  round.requests_per_second = std::stod(text.substr(rate + 13));
  round.cpu_us_per_request = used / requests * 1e6;
  return requests > 0;
}

// nginx answering every request with an empty 200, on 127.0.0.1, in a folder of its own.
struct Nginx {
  explicit Nginx(const std::filesystem::path& dir, unsigned workers) {
    port = free_port();
    std::filesystem::create_directories(dir);
    std::ofstream conf(dir / "nginx.conf");
    conf << "worker_processes " << workers << ";\n"
         << "daemon off;\npid " << (dir / "nginx.pid").string() << ";\n"
         << "error_log " << (dir / "error.log").string() << ";\n"
         << "events { worker_connections 1024; }\n"
         << "http {\n  access_log off;\n"
         << "  client_body_temp_path " << (dir / "body").string() << ";\n"
         << "  proxy_temp_path " << (dir / "proxy").string() << ";\n"
         << "  fastcgi_temp_path " << (dir / "fastcgi").string() << ";\n"
         << "  uwsgi_temp_path " << (dir / "uwsgi").string() << ";\n"
         << "  scgi_temp_path " << (dir / "scgi").string() << ";\n"
         << "  server { listen 127.0.0.1:" << port << "; location / { return 200; } }\n}\n";
    conf.close();
    pid = ::fork();
    if (pid == 0) {
      const std::string path = (dir / "nginx.conf").string();
      ::execlp("nginx", "nginx", "-c", path.c_str(), "-p", dir.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Nginx() {
    if (pid <= 0) return;
    ::kill(pid, SIGQUIT);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  // Processor seconds of the master and its workers.
  double cpu() const {
    double sum = 0;
    for (pid_t p : family_of(pid)) sum += cpu_seconds_of(p);
    return sum;
  }
  // True once nginx answers.
  bool ready() const {
    for (int i = 0; i < 100; ++i) {
      if (bench::request(port, "GET", "/").status == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::uint16_t port = 0;
  pid_t pid = -1;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool ours_only = argc > 2 && std::string(argv[1]) == "--ours";
  const int seconds = ours_only ? std::atoi(argv[2]) : argc > 1 ? std::atoi(argv[1]) : 5;
  const int rounds = !ours_only && argc > 2 ? std::atoi(argv[2]) : 3;
  const int connections = !ours_only && argc > 3 ? std::atoi(argv[3]) : 64;
  if (!installed("wrk") || (!ours_only && !installed("nginx"))) {
    std::fprintf(stderr, "ping_nginx_bench needs wrk and nginx from Debian: apt-get install wrk nginx\n");
    return 2;
  }
  std::printf("load average before: %s\n", bench::load_average().c_str());

  bench::BenchLocalApi api("ping-bench");
  const std::uint16_t port = api.port();
  if (bench::request(port, "GET", "/api/ping").status != 200) return std::fprintf(stderr, "no ping\n"), 1;
  if (ours_only) {
    Round round;
    if (!run_wrk(port, seconds, connections, bench::process_cpu_seconds, round)) return 1;
    std::printf("GET /api/ping (ours): %.0f req/s, %.2f us CPU per request\n", round.requests_per_second,
                round.cpu_us_per_request);
    return 0;
  }

  // As many nginx workers as the runtime has event loops.
  const unsigned loops = std::min(std::max(2u, std::thread::hardware_concurrency()), 8u);
  Nginx nginx(api.folder.path() / "nginx", loops);
  if (!nginx.ready()) return std::fprintf(stderr, "nginx did not start\n"), 1;

  std::vector<double> ours_rate, ours_cpu, nginx_rate, nginx_cpu;
  for (int i = 0; i < rounds; ++i) {
    Round a, b;
    if (!run_wrk(port, seconds, connections, bench::process_cpu_seconds, a)) return 1;
    if (!run_wrk(nginx.port, seconds, connections, [&] { return nginx.cpu(); }, b)) return 1;
    std::printf("round %d: ours %.0f req/s %.2f us/request, nginx %.0f req/s %.2f us/request\n", i + 1,
                a.requests_per_second, a.cpu_us_per_request, b.requests_per_second, b.cpu_us_per_request);
    ours_rate.push_back(a.requests_per_second);
    ours_cpu.push_back(a.cpu_us_per_request);
    nginx_rate.push_back(b.requests_per_second);
    nginx_cpu.push_back(b.cpu_us_per_request);
  }
  const double cpu_ratio = median(ours_cpu) / median(nginx_cpu);
  std::printf("%-34s %10s %14s\n", "median of the rounds", "req/s", "us CPU/request");
  std::printf("%-34s %10.0f %14.2f\n", "GET /api/ping (local API)", median(ours_rate), median(ours_cpu));
  std::printf("%-34s %10.0f %14.2f\n", "nginx return 200", median(nginx_rate), median(nginx_cpu));
  std::printf("requests per second: %.2fx nginx's; CPU per request: %.2fx nginx's\n",
              median(ours_rate) / median(nginx_rate), cpu_ratio);
  std::printf("target: CPU per request of GET /api/ping at most 1.1x nginx's; today %.2fx (%s)\n", cpu_ratio,
              cpu_ratio <= 1.1 ? "met" : "not met");
  std::printf("load average after: %s\n", bench::load_average().c_str());
  return 0;
}
