#pragma once
// Test clients that follow a streamed response body (server-sent events) as it arrives,
// over HTTP/1.1 (chunked) or HTTP/2 with prior knowledge.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/http_client.hpp"

namespace tes::test {

class EventStreamClient {
 public:
  virtual ~EventStreamClient() = default;

  // The answer's status and headers (status 0 when none came); `body` grows as it arrives.
  const HttpAnswer& answer() const { return answer_; }
  const std::string& body() const { return answer_.body; }
  // Reads until the body satisfies `enough`, the body ends or `timeout` passes.
  const std::string& read_until(const std::function<bool(const std::string&)>& enough,
                                std::chrono::milliseconds timeout);
  // Reads until the body holds at least `size` bytes (or as read_until).
  const std::string& read_size(std::size_t size, std::chrono::milliseconds timeout);
  // Reads whatever comes during `time`.
  const std::string& read_for(std::chrono::milliseconds time);
  // The server ended the body or the connection.
  bool ended() const { return ended_; }

 protected:
  // Takes in what arrives within `wait_ms`; sets ended_ at the end.
  virtual void pump(int wait_ms) = 0;
  HttpAnswer answer_;
  bool ended_ = false;
};

using OpenEventStream = std::unique_ptr<EventStreamClient> (*)(std::uint16_t port, const ClientRequest& request);

// Sends the request and waits (up to 10 s) for the answer's head.
std::unique_ptr<EventStreamClient> open_event_stream_http1(std::uint16_t port, const ClientRequest& request);
std::unique_ptr<EventStreamClient> open_event_stream_http2(std::uint16_t port, const ClientRequest& request);

}  // namespace tes::test
