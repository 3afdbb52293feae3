/*
 * Serves HTTP from one background thread inside the test process. The constructor binds, listens
 * and learns its port before starting the thread, so url() is valid at once. The thread takes one
 * connection at a time through serve() and handle(), while the test reads copies of the recorded
 * requests under a mutex. Destroying the object sets the stop flag, waits for the thread and then
 * closes the listener.
 */
#pragma once
// A small embeddings endpoint on 127.0.0.1 (port chosen by the system): it records each
// request and answers every one with the same status and body.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tes::test {

struct RecordedRequest {
  // The blank line that ends the head is not included, so the last header has no line break after
  // it.
  std::string head;  // request line and headers
  std::string body;

  // The value of a header (name matched case-insensitively), or nothing when absent.
  std::optional<std::string> header(std::string_view name) const {
    // The first line break ends the request line, so the search starts with the first header.
    std::size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
      const std::size_t end = head.find("\r\n", at + 2);
      // For the last header end is npos; the length is then far too large and substr cuts it at
      // the end of the text. Setting at to npos afterwards ends the loop.
      const std::string line = head.substr(at + 2, end - at - 2);
      const std::size_t colon = line.find(':');
      // Requiring the colon right after the name rules out longer names with the same start, and
      // makes sure the line is long enough for the comparison.
      if (colon == name.size() && std::equal(name.begin(), name.end(), line.begin(),
                                             [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        std::size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        return line.substr(v);
      }
      at = end;
    }
    return std::nullopt;
  }
};

class FakeEndpoint {
 public:
  FakeEndpoint(int status, std::string body) : status_(status), body_(std::move(body)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0)
      throw std::runtime_error("fake endpoint: cannot listen on 127.0.0.1");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses listener_ and the stop flag as soon as it runs.
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeEndpoint() {
    stop_ = true;
    // The listener may be closed only after the thread has ended, since serve() still polls it
    // until then.
    thread_.join();
    ::close(listener_);
  }

  std::string url(std::string_view path = "/v1/embeddings") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  int port() const { return port_; }
  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    // Bounded: at most 16 connections, and the loop ends when the endpoint is dropped.
    for (int served = 0; served < 16 && !stop_;) {
      pollfd waiting{listener_, POLLIN, 0};
      // The 50 ms limit lets the loop notice the stop flag. A plain blocking accept would keep the
      // destructor waiting for a client that never comes.
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      ++served;
      handle(connection);
      ::close(connection);
    }
  }

  void handle(int connection) {
    std::string data;
    char chunk[4096];
    std::size_t head_end = std::string::npos;
    std::size_t wanted = 0;
    for (int reads = 0; reads < 1000; ++reads) {
      pollfd waiting{connection, POLLIN, 0};
      // A client that stays silent for two seconds is dropped: returning here records nothing and
      // sends no answer, and serve() closes the connection.
      if (::poll(&waiting, 1, 2000) <= 0) return;
      const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
      if (got <= 0) return;
      data.append(chunk, static_cast<std::size_t>(got));
      if (head_end == std::string::npos) {
        // The whole text is searched again after each read, because the blank line may be split
        // between two reads.
        head_end = data.find("\r\n\r\n");
        if (head_end == std::string::npos) continue;
        RecordedRequest probe{data.substr(0, head_end), ""};
        // Without a Content-Length the body is taken as empty.
        wanted = std::stoul(probe.header("Content-Length").value_or("0"));
      }
      // The 4 is the blank line's own length: a head of 120 bytes with a Content-Length of 30 is
      // complete at 154 bytes.
      if (data.size() >= head_end + 4 + wanted) break;
    }
    if (head_end == std::string::npos) return;
    {
      // Recorded before the answer goes out, so a client that has its answer will find its request
      // in requests().
      std::lock_guard lock(mutex_);
      requests_.push_back({data.substr(0, head_end), data.substr(head_end + 4, wanted)});
    }
    const std::string reply =
        "HTTP/1.1 " + std::to_string(status_) +
        " Answer\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_.size()) +
        "\r\nConnection: close\r\n\r\n" + body_;
    ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  int status_;
  std::string body_;
  int listener_ = -1;
  int port_ = 0;
  // Written by the destroying thread and read by the serving one, hence atomic.
  std::atomic<bool> stop_{false};
  // Mutable so that the const requests() can lock it.
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

}  // namespace tes::test
