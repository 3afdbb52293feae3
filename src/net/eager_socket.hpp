#pragma once
// A TCP socket whose writes are gathered: a write is taken into the socket's own buffer and
// done in place, and what a turn of the loop has written goes to the kernel in one send once
// that turn is over (a relay passing on many small messages makes one system call for them
// instead of one each). A write the kernel does not take at once waits on the loop; while the
// buffer is full, further writes wait for room. Reads take what has arrived, up to 64 KiB, in
// one receive and hand it out from there: the layers above ask for little at a time (a TLS
// stream one record, a WebSocket 4 KiB), and each ask would otherwise be a system call and a
// turn of the loop. A read that finds bytes, and a read of nothing (a TLS stream's way of
// finishing later what is already done), complete in place within the thread's budget
// (net/in_place.hpp); only a read that finds none waits on the loop. After a receive that
// emptied the kernel's buffer, the next is the loop's own, done when bytes come. It sits under
// a WebSocket or TLS stream, whose operations are written to be resumed from inside a call.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/append.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "net/in_place.hpp"
#include "tls/tls_config.hpp"
#include "util/string_room.hpp"

namespace tes::net {

namespace detail {

// The socket and its gathered bytes, kept by the socket and by a send under way, so that bytes
// written just before the socket's owner lets go still go out.
class GatheredWrites : public std::enable_shared_from_this<GatheredWrites> {
 public:
  // Bytes gathered at most before a write waits for room; a longer write with nothing gathered
  // goes to the kernel at once.
  static constexpr std::size_t kRoom = 64uz * 1024;

  explicit GatheredWrites(boost::asio::ip::tcp::socket socket) : socket(std::move(socket)) {}

  // Takes what fits of `buffers` to send once the turn is over; the count taken.
  template <class Buffers>
  std::size_t gather(const Buffers& buffers) {
    const std::size_t n = std::min(boost::asio::buffer_size(buffers), kRoom - gathered_.size());
    const std::size_t at = gathered_.size();
    gathered_.resize(at + n);
    boost::asio::buffer_copy(boost::asio::buffer(gathered_.data() + at, n), buffers);
    if (!send_asked_) {
      send_asked_ = true;
      boost::asio::post(socket.get_executor(), [self = shared_from_this()] { self->send(); });
    }
    return n;
  }

  bool full() const { return gathered_.size() >= kRoom; }
  bool idle() const { return gathered_.empty() && sending_.empty(); }
  const boost::system::error_code& failure() const { return failure_; }

  // Runs `job` once the buffer has room again (or the socket failed).
  void when_room(std::move_only_function<void()> job) { room_waits_.push_back(std::move(job)); }
  // Runs `job` once everything gathered is sent (or the socket failed).
  void when_sent(std::move_only_function<void()> job);

  boost::asio::ip::tcp::socket socket;

 private:
  void send();
  void send_on();
  void fail(boost::system::error_code ec);
  void wake(std::vector<std::move_only_function<void()>>& jobs);

  std::string gathered_;
  std::string sending_;
  std::size_t sent_ = 0;  // of `sending_`
  bool send_asked_ = false;
  bool waiting_ = false;  // for the kernel to take more
  boost::system::error_code failure_;
  std::vector<std::move_only_function<void()>> room_waits_;
  std::vector<std::move_only_function<void()>> sent_waits_;
};

}  // namespace detail

class EagerSocket {
 public:
  using next_layer_type = boost::asio::ip::tcp::socket;
  using lowest_layer_type = next_layer_type::lowest_layer_type;
  using executor_type = next_layer_type::executor_type;

  explicit EagerSocket(next_layer_type socket) : writes_(std::make_shared<detail::GatheredWrites>(std::move(socket))) {}

  executor_type get_executor() noexcept { return writes_->socket.get_executor(); }
  next_layer_type& next_layer() noexcept { return writes_->socket; }
  lowest_layer_type& lowest_layer() noexcept { return writes_->socket.lowest_layer(); }

  template <class Buffers, class Handler>
  void async_read_some(const Buffers& buffers, Handler&& handler) {
    std::decay_t<Handler> done(std::forward<Handler>(handler));
    auto& socket = writes_->socket;
    if (boost::asio::buffer_size(buffers) == 0) return complete(std::move(done), {}, 0);
    if (!socket.is_open()) return complete(std::move(done), boost::asio::error::bad_descriptor, 0);
    if (ahead_at_ == ahead_.size()) {
      resize_for_overwrite(ahead_, kReadAhead);
      ahead_at_ = 0;
      // After a receive that left the kernel's buffer empty, the loop's own read: it tries once
      // and then waits for bytes without a system call of its own (a wait for the socket to
      // become readable re-arms it with one each time).
      if (drained_) return read_on_loop(buffers, std::move(done));
      boost::system::error_code ec;
      // The socket's own flag: a read on it then fails at once instead of waiting.
      if (!socket.non_blocking()) socket.non_blocking(true, ec);
      const std::size_t got = ec ? 0 : socket.read_some(boost::asio::buffer(ahead_), ec);
      ahead_.resize(got);
      drained_ = got < kReadAhead;
      if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again) {
        resize_for_overwrite(ahead_, kReadAhead);
        return read_on_loop(buffers, std::move(done));
      }
      if (ec) return complete(std::move(done), ec, 0);
    }
    const std::size_t n =
        boost::asio::buffer_copy(buffers, boost::asio::buffer(ahead_.data() + ahead_at_, ahead_.size() - ahead_at_));
    ahead_at_ += n;
    complete(std::move(done), {}, n);
  }

  // Bytes that have arrived and wait to be read, here or in the kernel.
  std::size_t available(boost::system::error_code& ec) const {
    return ahead_.size() - ahead_at_ + writes_->socket.available(ec);
  }

  template <class Buffers, class Handler>
  void async_write_some(const Buffers& buffers, Handler&& handler) {
    std::decay_t<Handler> done(std::forward<Handler>(handler));
    detail::GatheredWrites& w = *writes_;
    if (w.failure()) return std::move(done)(w.failure(), std::size_t{0});
    if (w.full()) {
      w.when_room([this, buffers, done = std::move(done)]() mutable { async_write_some(buffers, std::move(done)); });
      return;
    }
    if (w.idle() && boost::asio::buffer_size(buffers) >= detail::GatheredWrites::kRoom)
      return write_at_once(buffers, std::move(done));
    std::move(done)(boost::system::error_code(), w.gather(buffers));
  }

  // Calls `done` once everything written so far is sent, or the socket failed.
  template <class Handler>
  void async_flush(Handler&& done) {
    if (writes_->idle() || writes_->failure()) return std::forward<Handler>(done)(writes_->failure());
    writes_->when_sent([w = writes_, done = std::forward<Handler>(done)]() mutable { std::move(done)(w->failure()); });
  }

 private:
  // Bytes one receive takes at most.
  static constexpr std::size_t kReadAhead = 64uz * 1024;

  // A read's end: in place while the thread's budget lasts, else on the loop.
  template <class Handler>
  void complete(Handler done, boost::system::error_code ec, std::size_t n) {
    if (InPlaceBudget::run([&] { std::move(done)(ec, n); })) return;
    boost::asio::post(get_executor(), boost::asio::append(std::move(done), ec, n));
  }

  // Fills the empty read-ahead through the loop, then hands out what came.
  template <class Buffers, class Handler>
  void read_on_loop(const Buffers& buffers, Handler done) {
    ahead_at_ = ahead_.size();  // nothing to hand out until the read is done
    writes_->socket.async_read_some(
        boost::asio::buffer(ahead_),
        [this, buffers, done = std::move(done)](boost::system::error_code ec, std::size_t got) mutable {
          ahead_.resize(got);
          drained_ = got < kReadAhead;
          if (ec) return std::move(done)(ec, std::size_t{0});
          const std::size_t n = boost::asio::buffer_copy(buffers, boost::asio::buffer(ahead_));
          ahead_at_ = n;
          std::move(done)(ec, n);
        });
  }

  // Long bytes with nothing gathered before them: tried at once, the rest waiting on the loop.
  template <class Buffers, class Handler>
  void write_at_once(const Buffers& buffers, Handler done) {
    auto& socket = writes_->socket;
    boost::system::error_code ec;
    // The socket's own flag: a write on it then fails at once instead of waiting.
    if (!socket.non_blocking()) socket.non_blocking(true, ec);
    const std::size_t written = ec ? 0 : socket.write_some(buffers, ec);
    if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again) {
      socket.async_write_some(buffers, std::move(done));
      return;
    }
    std::move(done)(ec, written);
  }

  // Moves with the stream: the `this` of a write waiting for room is the stream's, which does
  // not move while its operations are under way.
  std::shared_ptr<detail::GatheredWrites> writes_;
  // What the last receive took, handed out from `ahead_at_` on.
  std::string ahead_;
  std::size_t ahead_at_ = 0;
  bool drained_ = false;  // the last receive took less than it had room for
};

// Closing a WebSocket over it closes the socket as over a plain one.
inline void teardown(boost::beast::role_type role, EagerSocket& socket, boost::system::error_code& ec) {
  boost::beast::websocket::teardown(role, socket.next_layer(), ec);
}

// Sends what is gathered (a close frame, TLS's close_notify) before closing.
template <class Handler>
void async_teardown(boost::beast::role_type role, EagerSocket& socket, Handler&& handler) {
  socket.async_flush([role, &socket, handler = std::forward<Handler>(handler)](boost::system::error_code) mutable {
    boost::beast::websocket::async_teardown(role, socket.next_layer(), std::move(handler));
  });
}

using EagerTlsSocket = boost::asio::ssl::stream<EagerSocket>;

// A new TLS stream over `socket` using `config`; the handshake is still to be done.
EagerTlsSocket make_eager_tls_socket(boost::asio::ip::tcp::socket socket, const TlsConfig& config);

}  // namespace tes::net
