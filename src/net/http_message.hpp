#pragma once
// Requests and responses of the HTTP servers, free of the transport library, so that
// routers, guards and route handlers compile without it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tes::net {

class Upgrade;  // net/upgrade.hpp

struct Header {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method;           // as sent, e.g. "GET"
  std::string target;           // the request target as sent: path and query
  std::vector<Header> headers;  // in arrival order; over HTTP/2 ":authority" is given as "host"
  std::string body;
  // The body was longer than the server's limit; `body` then holds only its start.
  bool body_too_large = false;
  int http_version = 11;  // 10, 11 or 20
  // What a head check holds for the request (a share of a budget for its body): the check may
  // set it on the head it is given, and it goes with the request to the handler and on, let
  // go with the last copy however the request ends.
  mutable std::shared_ptr<void> hold;

  // The target's path, without the query.
  std::string_view path() const;
  // The text after the first "?", or nothing when the target has none.
  std::optional<std::string_view> query() const;
  // The first header of that name (names compare without regard to case), or null.
  const std::string* header(std::string_view name) const;
};

// A response body written piece by piece as it becomes ready (an event stream).
class BodyStream {
 public:
  using Deliver = std::move_only_function<void(std::optional<std::string>)>;
  virtual ~BodyStream() = default;
  // Asks for the next piece. `deliver` is called once, from any thread, with the piece,
  // or with nothing when the body is over. The server asks again only after that.
  virtual void next(Deliver deliver) = 0;
  // Asked once the stream has delivered nothing: true when the body broke off instead of
  // coming to its end. The answer then ends without its proper end (HTTP/1.1: no last chunk,
  // the connection closed; HTTP/2: the stream reset), so the client sees it is cut short.
  virtual bool failed() const { return false; }
  // The client has gone: a pending `deliver` may still be called and is ignored.
  virtual void cancel() {}
};

struct HttpResponse {
  int status = 200;
  std::vector<Header> headers;
  std::string body;
  // When set, the body is taken from the stream instead of `body`.
  std::shared_ptr<BodyStream> stream;
  // While a stream is waiting this long for its next piece, `heartbeat` is written.
  std::chrono::milliseconds heartbeat_interval{0};
  std::string heartbeat;
  // When set, is handed the body back once it has been sent, so that its room can serve a
  // later answer; a body that is not given back is simply freed.
  std::function<void(std::string&&)> recycle_body;
  // When set on an answer to an HTTP/1.1 request, nothing is written: the connection, with
  // every byte read for the request and after it, is handed to this taker (a WebSocket
  // upgrade writes its own 101). Over HTTP/2 it is ignored and the rest of the answer is sent.
  std::shared_ptr<Upgrade> upgrade;

  const std::string* header(std::string_view name) const;
};

// Hands one response back to the connection, from any thread. A reply that is dropped
// without being sent answers 500 with an empty body, so no request is left hanging.
class Reply {
 public:
  using Sink = std::move_only_function<void(HttpResponse)>;
  Reply() = default;
  explicit Reply(Sink sink) : sink_(std::move(sink)) {}
  Reply(Reply&& other) noexcept : sink_(std::move(other.sink_)) { other.sink_ = nullptr; }
  Reply& operator=(Reply&& other) noexcept;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply();

  void operator()(HttpResponse response);
  explicit operator bool() const { return static_cast<bool>(sink_); }

 private:
  Sink sink_;
};

// Takes a request and answers it through its Reply, now or later, from any thread. Both are
// handed on by reference to what they are moved from, so that a chain of handlers moves each once.
using Handler = std::function<void(HttpRequest&&, Reply&&)>;

bool iequals(std::string_view a, std::string_view b);

// Content types that a web view opens as a document able to run script: HTML, XML and SVG
// (any "+xml" type); also none at all, which it could sniff as one.
bool runs_as_page(std::string_view content_type);
// Keeps a file's answer from running in a web view that opens it: "X-Content-Type-Options:
// nosniff", and for a type that runs as a page "Content-Security-Policy: sandbox" (no script,
// an origin of its own). Headers of those names already there are kept.
void make_file_answer_inert(HttpResponse& response);

}  // namespace tes::net
