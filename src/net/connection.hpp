#pragma once
// Transport internals shared by the HTTP/1.1 and HTTP/2 connections.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include "net/http_server.hpp"

namespace tes::net::detail {

using Clock = std::chrono::steady_clock;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  explicit Connection(boost::asio::any_io_executor loop) : loop_(std::move(loop)) {}
  virtual ~Connection() = default;
  // Closes the socket; may be called from any thread.
  void close() {
    boost::asio::post(loop_, [self = shared_from_this()] { self->shut(); });
  }
  // Lets the connection's own thread look at its deadline: one that has passed there is
  // handled by `deadline_passed`. May be called from any thread.
  void expire() {
    boost::asio::post(loop_, [self = shared_from_this()] {
      if (self->past_deadline()) self->deadline_passed();
    });
  }

  // Which connection makes room when the server is full: never one whose request is being
  // answered; first those that have not finished a request yet, then those that have.
  enum class Standing : std::uint8_t { unproven, proven, serving };
  Standing standing() const {
    if (serving_.load(std::memory_order_relaxed)) return Standing::serving;
    return finished_.load(std::memory_order_relaxed) ? Standing::proven : Standing::unproven;
  }
  bool overdue(Clock::time_point now) const {
    auto d = deadline_.load(std::memory_order_relaxed);
    return d != 0 && d <= now.time_since_epoch().count();
  }

 protected:
  // Closes the socket, on the connection's own thread.
  virtual void shut() = 0;
  // The deadline has passed (on the connection's own thread): closes, unless the connection
  // finds that it has a later one (a body still arriving) and sets that instead.
  virtual void deadline_passed() { shut(); }
  // This connection as its own type.
  template <class Self>
  std::shared_ptr<Self> self_as() {
    return std::static_pointer_cast<Self>(shared_from_this());
  }
  // Set on the connection's own thread only.
  void wait_until(Clock::time_point deadline) {
    deadline_.store(deadline.time_since_epoch().count(), std::memory_order_relaxed);
  }
  void no_deadline() { deadline_.store(0, std::memory_order_relaxed); }
  // A whole request is being answered (true), or none (false).
  void serving(bool on) {
    if (on) finished_.store(true, std::memory_order_relaxed);
    serving_.store(on, std::memory_order_relaxed);
  }
  bool past_deadline() const { return overdue(Clock::now()); }
  // True on the thread that runs the connection's loop.
  bool on_own_thread() const { return own_loop_ && own_loop_->running_in_this_thread(); }

 private:
  boost::asio::any_io_executor loop_;
  const boost::asio::io_context::executor_type* own_loop_ = loop_.target<boost::asio::io_context::executor_type>();
  std::atomic<Clock::rep> deadline_{0};
  std::atomic<bool> serving_{false};
  std::atomic<bool> finished_{false};  // has received a whole request
};

// A request head holds at most this many bytes (over HTTP/2 its decoded fields, each counted
// with 32 bytes more as for SETTINGS_MAX_HEADER_LIST_SIZE), over HTTP/2 at most this many fields.
inline constexpr std::size_t kMostHeadBytes = 64uz * 1024;
inline constexpr std::size_t kMostHeadFields = 256;

// What every connection of one server shares.
struct ServerShared {
  Handler handler;
  HeadCheck check;
  TakesBody takes_body;
  HttpServerOptions options;
  // Body bytes that the unfinished requests of every connection hold.
  std::atomic<std::size_t> bodies_held{0};
  // Whether the request's route reads its body.
  bool wants_body(const HttpRequest& head) const;
  // Counts `n` more bytes held for unfinished bodies; false, counting nothing, when that would go
  // beyond the server's budget.
  bool hold_body(std::size_t n);
  void release_body(std::size_t n) { bodies_held.fetch_sub(n, std::memory_order_relaxed); }
  std::mutex mutex;
  std::size_t next_id = 0;
  std::map<std::size_t, std::weak_ptr<Connection>> open;  // oldest first
  bool stopped = false;

  // Registers a new connection; returns its id, or nothing when the server has stopped or is
  // full with every connection answering a request (none to close in its place).
  std::optional<std::size_t> track(const std::shared_ptr<Connection>& c);
  // Hands a registered id over to the connection that takes the socket on; false when the
  // id has been closed meanwhile.
  bool adopt(std::size_t id, const std::shared_ptr<Connection>& c);
  void forget(std::size_t id);
  // Asks every connection past its deadline to close.
  void expire_overdue();
};

// Starts HTTP/1.1 on a stream (a plain socket or a TLS stream) whose first bytes have been
// read already; its first request head must be whole by `head_deadline`. Instantiated for
// both stream types, the TLS one in a file of its own.
template <class Stream>
void start_http1(Stream stream, std::string first_bytes, std::shared_ptr<ServerShared> shared, std::size_t id,
                 Clock::time_point head_deadline);
// Starts HTTP/2 on a stream whose first bytes (the connection preface and perhaps more, or
// nothing after ALPN chose "h2") have been read already.
template <class Stream>
void start_http2(Stream stream, std::string first_bytes, std::shared_ptr<ServerShared> shared, std::size_t id);
// Runs the TLS handshake on a new connection, then the protocol that ALPN agreed.
void start_tls(boost::asio::ip::tcp::socket socket, std::shared_ptr<ServerShared> shared);

// Closes a plain socket or the socket under a TLS stream; may be called with operations pending.
template <class Stream>
void close_stream(Stream& stream) {
  boost::system::error_code ignored;
  stream.lowest_layer().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
  stream.lowest_layer().close(ignored);
}

inline constexpr std::string_view kH2Preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

}  // namespace tes::net::detail
