#pragma once
// Tells HTTP/2 from HTTP/1.1 by a connection's first bytes, over a plain socket or a TLS
// stream on which ALPN agreed no protocol.
#include <algorithm>
#include <array>
#include <utility>

#include "net/connection.hpp"

namespace tes::net::detail {

// Reads the first bytes of a connection while they match the HTTP/2 preface: a full
// match goes to HTTP/2, anything else to HTTP/1.1 with the bytes read so far.
template <class Stream>
class Sniffer : public Connection {
 public:
  Sniffer(Stream stream, std::shared_ptr<ServerShared> shared, Clock::time_point head_deadline)
      : Connection(stream.get_executor()),
        stream_(std::move(stream)),
        shared_(std::move(shared)),
        head_deadline_(head_deadline) {}

  ~Sniffer() override {
    if (id_) shared_->forget(*id_);
  }

  // With no id the connection is registered here; with one, it takes over that registration.
  void start(std::optional<std::size_t> id = std::nullopt) {
    if (id) {
      if (!shared_->adopt(*id, this->template self_as<Sniffer>())) return shut();
      id_ = id;
    } else {
      id_ = shared_->track(this->template self_as<Sniffer>());
      if (!id_) return shut();  // full: closed at once
    }
    this->wait_until(head_deadline_);
    read();
  }

 private:
  void shut() override { close_stream(stream_); }

  void read() {
    stream_.async_read_some(boost::asio::buffer(chunk_),
                            [self = this->template self_as<Sniffer>()](boost::system::error_code ec, std::size_t n) {
                              self->on_read(ec, n);
                            });
  }

  void on_read(boost::system::error_code ec, std::size_t n) {
    if (ec) return;  // the client left before saying anything, or was closed
    seen_.append(chunk_.data(), n);
    std::size_t k = std::min(seen_.size(), kH2Preface.size());
    if (seen_.compare(0, k, kH2Preface.substr(0, k)) != 0) {
      start_http1(std::move(stream_), std::move(seen_), std::move(shared_), *std::exchange(id_, std::nullopt),
                  head_deadline_);
    } else if (seen_.size() >= kH2Preface.size()) {
      start_http2(std::move(stream_), std::move(seen_), std::move(shared_), *std::exchange(id_, std::nullopt));
    } else {
      read();
    }
  }

  Stream stream_;
  std::shared_ptr<ServerShared> shared_;
  std::optional<std::size_t> id_;
  Clock::time_point head_deadline_;
  std::array<char, 4096> chunk_;
  std::string seen_;
};

}  // namespace tes::net::detail
