#pragma once
// curl run as a separate program in tests: a client of the session server over HTTP/1.1 or
// HTTP/2 as ALPN agrees.
#include <string>
#include <vector>

#include "support/http_client.hpp"

namespace tes::test {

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
