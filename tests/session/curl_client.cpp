/*
 * Runs the curl program as a child process and turns its output into something a test can check.
 * Both run_curl and CurlProcess start it through the same fork and pipe. The first reads to the
 * end of output, collects the exit code and then parses the text, while the second keeps the pipe
 * open and cuts lines from a buffer as they are asked for.
 */
#include "session/curl_client.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/http_client.hpp"

namespace tes::test {

namespace {

// "HTTP/1.1 200 OK" or "HTTP/2 200" and header lines.
bool parse_head(const std::string& text, HttpAnswer& answer) {
  auto line_end = text.find("\r\n");
  std::string status_line = text.substr(0, line_end);
  auto space = status_line.find(' ');
  if (!status_line.starts_with("HTTP/") || space == std::string::npos) return false;
  // Starts from an empty answer, so headers of an earlier head such as "100 Continue" don't mix
  // with those of the next.
  answer = {};
  answer.status = std::atoi(status_line.c_str() + space + 1);
  std::size_t pos = line_end == std::string::npos ? text.size() : line_end + 2;
  while (pos < text.size()) {
    auto e = text.find("\r\n", pos);
    // run_curl cuts the head before its blank line, so the last header has no line break after it.
    if (e == std::string::npos) e = text.size();
    auto line = text.substr(pos, e - pos);
    if (auto colon = line.find(':'); colon != std::string::npos) {
      auto value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      while (!value.empty() && value.back() == ' ') value.pop_back();
      answer.headers.push_back({line.substr(0, colon), value});
    }
    pos = e + 2;
  }
  return true;
}

// The pointers borrow the strings' own memory, so `args` must outlive the result and stay
// unchanged.
std::vector<char*> argv_of(const std::vector<std::string>& args) {
  static const char* const kFixed[] = {"curl", "-sk", "-i", "--max-time", "60"};
  std::vector<char*> argv;
  for (const char* f : kFixed) argv.push_back(const_cast<char*>(f));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Starts curl with its output (and with `chatter` its messages too) on a pipe; the pid and the
// pipe's reading end.
std::pair<int, int> spawn_curl(const std::vector<std::string>& args, bool chatter = false) {
  int pipe_fds[2];
  // Close-on-exec drops both pipe ends when curl starts; the copies dup2 makes on 1 and 2 don't
  // carry the flag and stay open.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {-1, -1};
  auto argv = argv_of(args);
  int pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], 1);
    if (chatter) {
      ::dup2(pipe_fds[1], 2);
    } else {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
    }
    ::execvp("curl", argv.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  return {pid, pipe_fds[0]};
}

int wait_for(int pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  // A curl ended by a signal gives -1, and one that could not be started gives the child's 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

CurlRun run_curl(const std::vector<std::string>& args) {
  CurlRun run;
  auto [pid, out] = spawn_curl(args);
  if (pid < 0) return run;
  char chunk[65536];
  for (;;) {
    auto n = ::read(out, chunk, sizeof chunk);
    if (n <= 0) break;
    run.output.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(out);
  run.exit_code = wait_for(pid);
  // Answer heads one after another ("100 Continue" first when sent), then the last one's body.
  std::size_t pos = 0;
  // With "100 Continue" and then "200 OK", two rounds run: the second overwrites the first answer,
  // and `pos` ends at the body.
  while (run.output.compare(pos, 5, "HTTP/") == 0) {
    auto end = run.output.find("\r\n\r\n", pos);
    if (end == std::string::npos) break;
    parse_head(run.output.substr(pos, end - pos), run.answer);
    pos = end + 4;
  }
  run.answer.body = run.output.substr(pos);
  return run;
}

CurlProcess::CurlProcess(const std::vector<std::string>& args) {
  auto [pid, out] = spawn_curl(args, true);
  pid_ = pid;
  out_ = out;
}

CurlProcess::~CurlProcess() {
  if (out_ >= 0) ::close(out_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Reaps the child, so none is left as a zombie.
    wait_for(pid_);
  }
}

bool CurlProcess::read_line(std::string& line) {
  for (;;) {
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      buffer_.erase(0, nl + 1);
      return true;
    }
    char chunk[4096];
    auto n = out_ >= 0 ? ::read(out_, chunk, sizeof chunk) : -1;
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

int CurlProcess::wait() {
  int code = wait_for(pid_);
  // Once reaped, the pid may be given to another process, so the destructor must not signal it.
  pid_ = -1;
  return code;
}

}  // namespace tes::test
