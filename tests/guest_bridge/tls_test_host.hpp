#pragma once
// A small HTTPS host with a session certificate on 127.0.0.1 port 0 that keeps every request it
// got and answers each with a function of the test. One thread per connection; every read is
// bounded by a 10 s time-out.
#include <openssl/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/http_message.hpp"
#include "tls/tls_config.hpp"

namespace tes::test {

struct HostRequest {
  std::string method;
  std::string target;
  std::vector<net::Header> headers;  // in arrival order
  std::string body;
  std::string alpn;  // the protocol agreed in the handshake, empty when none
  const std::string* header(std::string_view name) const;
};

// Writes the answer's bytes on the connection; false once the connection has failed.
using SendBytes = std::function<bool(std::string_view bytes)>;
// Answers one request; the connection closes when it returns.
using HostAnswer = std::function<void(const HostRequest& request, const SendBytes& send)>;

// A whole answer with a Content-Length.
std::string http_answer(int status, std::string_view content_type, std::string_view body,
                        std::string_view more_headers = "");

class TlsTestHost {
 public:
  // The default answer: 200 application/json {"status":"ok","version":"1.0"}.
  TlsTestHost();
  ~TlsTestHost();
  TlsTestHost(const TlsTestHost&) = delete;
  TlsTestHost& operator=(const TlsTestHost&) = delete;

  std::uint16_t port() const { return port_; }
  // "127.0.0.1:{port}"
  std::string address() const;
  // The session certificate's fingerprint.
  const std::string& fingerprint() const { return fingerprint_; }
  void answer_with(HostAnswer answer);
  // The requests read so far.
  std::vector<HostRequest> requests() const;
  // Looks at the requests read so far without copying them.
  void with_requests(const std::function<void(const std::deque<HostRequest>&)>& look) const;
  std::size_t request_count() const;
  // Closes the listener and every connection, then waits for their threads.
  void stop();

 private:
  void accept_loop();
  void serve(int fd);

  TlsConfig config_;
  std::string fingerprint_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  HostAnswer answer_;
  std::deque<HostRequest> requests_;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace tes::test
