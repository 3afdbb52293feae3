#pragma once
// A TLS stream whose writes of several buffers go out as one: the TLS layer joins the buffers
// of a write into one record only up to 8 KiB, and beyond that encrypts only the first, so a
// longer WebSocket frame (its header, then its payload) would take two records, each sealed,
// sent and opened on its own. Writes of several buffers up to one record's 16 KiB are copied
// into one buffer first; other writes pass as they are. Reads pass straight through. It sits
// between a WebSocket and a TLS stream that is already past its handshake.
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_prefix.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "util/string_room.hpp"

namespace tes::net {

template <class Tls>
class FlatWrites {
 public:
  using next_layer_type = Tls;
  using executor_type = typename Tls::executor_type;

  explicit FlatWrites(Tls tls) : tls_(std::move(tls)) {}

  executor_type get_executor() noexcept { return tls_.get_executor(); }
  next_layer_type& next_layer() noexcept { return tls_; }
  const next_layer_type& next_layer() const noexcept { return tls_; }

  template <class Buffers, class Handler>
  void async_read_some(const Buffers& buffers, Handler&& handler) {
    tls_.async_read_some(buffers, std::forward<Handler>(handler));
  }

  // One write at a time, as the layer above makes them: `flat_` is the write's own until it is done.
  template <class Buffers, class Handler>
  void async_write_some(const Buffers& buffers, Handler&& handler) {
    auto first = boost::asio::buffer_sequence_begin(buffers);
    const auto last = boost::asio::buffer_sequence_end(buffers);
    const bool several = first != last && std::next(first) != last;
    const std::size_t size = boost::asio::buffer_size(buffers);
    if (!several || size > kRecord) return tls_.async_write_some(buffers, std::forward<Handler>(handler));
    resize_for_overwrite(flat_, size);
    boost::asio::buffer_copy(boost::asio::buffer(flat_), buffers);
    tls_.async_write_some(boost::asio::buffer(flat_), std::forward<Handler>(handler));
  }

 private:
  // The most one TLS record holds.
  static constexpr std::size_t kRecord = 16uz * 1024;

  Tls tls_;
  std::string flat_;
};

// Closing a WebSocket over it closes the TLS stream as it would without it.
template <class Tls>
void teardown(boost::beast::role_type role, FlatWrites<Tls>& stream, boost::system::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), ec);
}

template <class Tls, class Handler>
void async_teardown(boost::beast::role_type role, FlatWrites<Tls>& stream, Handler&& handler) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

}  // namespace tes::net
