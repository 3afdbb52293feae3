#pragma once
// Clients of the session server in tests: a blocking TLS client (OpenSSL over a socket, HTTP/1.1
// text) and curl run as a separate program, over HTTP/1.1 or HTTP/2 as ALPN agrees.
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/http_client.hpp"
#include "tls/tls_config.hpp"

namespace tes::test {

class PinnedClient {
 public:
  // Connects to address:port and runs the handshake with `config`, offering "http/1.1".
  PinnedClient(const std::string& address, std::uint16_t port, const TlsConfig& config);
  ~PinnedClient();
  PinnedClient(const PinnedClient&) = delete;
  PinnedClient& operator=(const PinnedClient&) = delete;

  bool connected() const { return ssl_ != nullptr; }
  // Why the handshake failed, in the pinned client's words.
  const std::string& error() const { return error_; }
  // The certificate the server presented (owned by the client), or null.
  X509* peer_certificate() const;

  bool send(const std::string& bytes);
  // Reads one answer head, then a body of its Content-Length; status 0 when the connection
  // ended first. With `head_only` the body is left unread.
  HttpAnswer read_answer(bool head_only = false);
  HttpAnswer request(const ClientRequest& request);
  // Reads until the server ends the connection (true), or a read times out or fails otherwise.
  bool closed_by_server();

 private:
  bool fill();
  int fd_ = -1;
  SSL* ssl_ = nullptr;
  std::string error_;
  std::string buffer_;
};

struct CurlRun {
  int exit_code = -1;
  HttpAnswer answer;  // from the last answer head in curl's output (a "100 Continue" is listed too)
  std::string output;
};

// Runs curl with `-sk -i` and the arguments, at most 60 s.
CurlRun run_curl(const std::vector<std::string>& args);

// curl as a running program whose output and messages are read line by line (an event stream:
// with "-v" the answer's head shows as "< HTTP/2 200" as soon as it arrives).
class CurlProcess {
 public:
  explicit CurlProcess(const std::vector<std::string>& args);
  ~CurlProcess();
  CurlProcess(const CurlProcess&) = delete;
  CurlProcess& operator=(const CurlProcess&) = delete;
  // The next line of its output without the line break; false at its end.
  bool read_line(std::string& line);
  // Waits for it to end; its exit code.
  int wait();

 private:
  int pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

}  // namespace tes::test
