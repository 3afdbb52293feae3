#pragma once
// A TLS stream whose writes are gathered into records: a write is taken into the stream's own
// buffer and done in place, and what a turn of the loop has written is sealed once that turn
// is over, in records of up to 16 KiB, instead of one record per write (a relay passing on many
// small WebSocket frames seals, sends and has opened one record for them, not one each; a
// frame's header and payload go in one record too). While the buffer is full, further writes
// wait for room; a write of at least a record with nothing gathered passes as it is. Reads pass
// straight through. It sits between a WebSocket and a TLS stream that is already past its
// handshake; closing the WebSocket seals what is gathered before TLS's close_notify.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "util/string_room.hpp"

namespace tes::net {

template <class Tls>
class FlatWrites {
 public:
  using next_layer_type = Tls;
  using executor_type = typename Tls::executor_type;

  explicit FlatWrites(Tls tls) : state_(std::make_shared<State>(std::move(tls))) {}

  executor_type get_executor() noexcept { return state_->tls.get_executor(); }
  next_layer_type& next_layer() noexcept { return state_->tls; }
  const next_layer_type& next_layer() const noexcept { return state_->tls; }

  template <class Buffers, class Handler>
  void async_read_some(const Buffers& buffers, Handler&& handler) {
    state_->tls.async_read_some(buffers, std::forward<Handler>(handler));
  }

  // One write at a time, as the layer above makes them.
  template <class Buffers, class Handler>
  void async_write_some(const Buffers& buffers, Handler&& handler) {
    std::decay_t<Handler> done(std::forward<Handler>(handler));
    State& s = *state_;
    if (s.failure) return std::move(done)(s.failure, std::size_t{0});
    const std::size_t size = boost::asio::buffer_size(buffers);
    if (s.idle() && size >= kRoom) return s.tls.async_write_some(buffers, std::move(done));
    if (s.gathered.size() >= kRoom) {
      s.room_waits.push_back(
          [this, buffers, done = std::move(done)]() mutable { async_write_some(buffers, std::move(done)); });
      return;
    }
    const std::size_t n = std::min(size, kRoom - s.gathered.size());
    const std::size_t at = s.gathered.size();
    resize_for_overwrite(s.gathered, at + n);
    boost::asio::buffer_copy(boost::asio::buffer(s.gathered.data() + at, n), buffers);
    s.ask();
    std::move(done)(boost::system::error_code(), n);
  }

  // Calls `done` once everything written so far is sealed and sent on, or the stream failed.
  template <class Handler>
  void async_flush(Handler&& done) {
    if (state_->idle() || state_->failure) return std::forward<Handler>(done)();
    state_->sent_waits.push_back(std::forward<Handler>(done));
  }

 private:
  // Bytes gathered at most: one record's worth.
  static constexpr std::size_t kRoom = 16uz * 1024;

  // The stream and its gathered bytes, kept by the stream and by a flush under way, so that
  // the flush's stream outlives the layer's owner.
  struct State : std::enable_shared_from_this<State> {
    explicit State(Tls t) : tls(std::move(t)) {}

    bool idle() const { return gathered.empty() && !writing; }

    // Seals what is gathered once the turn is over.
    void ask() {
      if (asked) return;
      asked = true;
      boost::asio::post(tls.get_executor(), [self = this->shared_from_this()] {
        self->asked = false;
        self->flush();
      });
    }

    void flush() {
      if (writing || failure) return;
      if (gathered.empty()) return wake(sent_waits);
      sending.swap(gathered);
      gathered.clear();
      writing = true;
      wake(room_waits);
      boost::asio::async_write(tls, boost::asio::buffer(sending),
                               [self = this->shared_from_this()](boost::system::error_code ec, std::size_t) {
                                 self->writing = false;
                                 self->sending.clear();
                                 if (ec) {
                                   self->failure = ec;
                                   self->gathered = std::string();
                                   self->wake(self->room_waits);
                                   return self->wake(self->sent_waits);
                                 }
                                 self->flush();
                               });
    }

    static void wake(std::vector<std::move_only_function<void()>>& jobs) {
      std::vector<std::move_only_function<void()>> now;
      now.swap(jobs);
      for (auto& job : now) job();
    }

    Tls tls;
    std::string gathered;
    std::string sending;
    bool asked = false;    // a flush is posted
    bool writing = false;  // `sending` is being sealed and sent
    boost::system::error_code failure;
    std::vector<std::move_only_function<void()>> room_waits;
    std::vector<std::move_only_function<void()>> sent_waits;
  };

  // Moves with the stream: the `this` of a write waiting for room is the stream's, which does
  // not move while its operations are under way.
  std::shared_ptr<State> state_;
};

// Closing a WebSocket over it closes the TLS stream as it would without it, once what is
// gathered is sealed and sent on.
template <class Tls>
void teardown(boost::beast::role_type role, FlatWrites<Tls>& stream, boost::system::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), ec);
}

template <class Tls, class Handler>
void async_teardown(boost::beast::role_type role, FlatWrites<Tls>& stream, Handler&& handler) {
  stream.async_flush([role, &stream, handler = std::forward<Handler>(handler)]() mutable {
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::move(handler));
  });
}

}  // namespace tes::net
