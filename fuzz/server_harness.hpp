#pragma once
// The HTTP server on 127.0.0.1 as the fuzz targets meet it: each input is one connection's
// bytes, sent whole and then ended, and the server's answers read until it closes. Checks,
// besides the sanitizers: what the memory of the process grows by while one input is served
// stays within a budget, and every request reaching the handler is framed soundly (one Host,
// a lone "chunked" coding on HTTP/1.1 only, no body past the limit, none on a GET, a head
// within its bounds).
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "net/http_message.hpp"
#include "net/http_server.hpp"

namespace fuzz {

// Bytes held by C++ allocations of the whole process, and the most since `reset_peak`.
inline std::atomic<long> live{0};
inline std::atomic<long> peak{0};

inline void reset_peak() { peak.store(live.load()); }

inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// A failed call of the harness's own, with what the system said.
inline void check_call(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s: %s\n", what, std::strerror(errno));
    std::abort();
  }
}

constexpr std::size_t kBodyLimit = 64 * 1024;
// What serving one input may add to the process: bodies and heads within their bounds, the
// connection's buffers and the answers.
constexpr long kMemoryBudget = 8l * 1024 * 1024;

inline void check_framing(const tes::net::HttpRequest& req) {
  int hosts = 0, lengths = 0, codings = 0;
  std::size_t head = req.method.size() + req.target.size();
  for (auto& h : req.headers) {
    head += h.name.size() + h.value.size();
    if (tes::net::iequals(h.name, "host")) ++hosts;
    if (tes::net::iequals(h.name, "content-length")) ++lengths;
    if (tes::net::iequals(h.name, "transfer-encoding")) {
      ++codings;
      check(req.http_version == 11, "a coding on HTTP/1.0");
    }
  }
  check(hosts <= 1, "two Host fields reached the handler");
  check(codings == 0 || (codings == 1 && lengths == 0), "a coding beside a length reached the handler");
  check(head <= 64 * 1024, "a head beyond its bound reached the handler");
  check(req.headers.size() <= 64 * 1024, "more fields than a head holds");
  check(req.body_too_large || req.body.size() <= kBodyLimit, "a body beyond the limit reached the handler");
  check(req.method != "GET" || req.body.empty(), "a GET's body was kept");
}

inline std::uint16_t server_port() {
  static std::uint16_t port = [] {
    tes::net::HttpServerOptions options;
    options.body_limit = kBodyLimit;
    options.connection_body_limit = kBodyLimit;
    options.server_body_limit = 4 * kBodyLimit;
    auto bound = tes::net::HttpServer::bind("127.0.0.1", 0, options);
    check(bound.has_value(), "bind");
    static tes::net::HttpServer* server = bound->release();  // serves until the process ends
    server->start([](tes::net::HttpRequest req, tes::net::Reply reply) {
      check_framing(req);
      tes::net::HttpResponse res;
      res.status = req.body_too_large ? 413 : 200;
      res.body.assign(req.target.size() % 4096, 'a');
      reply(std::move(res));
    });
    return server->port();
  }();
  return port;
}

// Sends `bytes` on a new connection, ends it, and reads until the server closes it; then checks
// what the process grew by meanwhile.
inline void serve(std::string_view bytes) {
  const std::uint16_t port = server_port();
  reset_peak();
  const long before = live.load();
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  check_call(fd >= 0, "socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // libFuzzer's alarm for its time-out interrupts the calls below now and then (at thousands
  // of inputs a second the loopback holds tens of thousands of ports in TIME_WAIT, and a
  // connect may wait there for a retried SYN): they go on where they were.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    check_call(errno == EINTR, "connect");
    pollfd done{fd, POLLOUT, 0};
    int ready = 0;
    while ((ready = ::poll(&done, 1, 5000)) < 0 && errno == EINTR) {}
    int error = 0;
    socklen_t size = sizeof error;
    check_call(ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0, "connect");
    errno = error;
    check_call(error == 0, "connect");
  }
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  while (!bytes.empty()) {
    auto n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::shutdown(fd, SHUT_WR);
  char in[65536];
  for (;;) {
    auto n = ::recv(fd, in, sizeof in, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  ::close(fd);
  check(peak.load() - before <= kMemoryBudget, "serving one connection went beyond its memory budget");
}

}  // namespace fuzz

// Every C++ allocation is counted, on every thread.
void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  long now = fuzz::live.fetch_add(static_cast<long>(malloc_usable_size(p))) + static_cast<long>(malloc_usable_size(p));
  long seen = fuzz::peak.load(std::memory_order_relaxed);
  while (now > seen && !fuzz::peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {}
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  fuzz::live.fetch_sub(static_cast<long>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

// The counting operator new takes its memory from malloc, and the sanitizer's own variants
// (nothrow, aligned) from its new: they meet in free and in the sanitizer's delete.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
