// The gathered writes of an eager socket: one send for what a turn of the loop wrote.
#include "net/eager_socket.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace tes::net::detail {

void GatheredWrites::when_sent(std::move_only_function<void()> job) {
  if (idle() || failure_) return job();
  sent_waits_.push_back(std::move(job));
}

void GatheredWrites::send() {
  send_asked_ = false;
  // A send waiting on the kernel takes what was gathered meanwhile once it is done.
  if (waiting_ || failure_) return;
  send_on();
}

void GatheredWrites::send_on() {
  auto self = shared_from_this();  // a woken writer may let the socket's owner go
  while (true) {
    if (sent_ == sending_.size()) {
      sending_.clear();
      sent_ = 0;
      if (gathered_.empty()) return wake(sent_waits_);
      sending_.swap(gathered_);
      wake(room_waits_);
      if (failure_) return;
    }
    boost::system::error_code ec;
    // The socket's own flag: a write on it then fails at once instead of waiting.
    if (!socket.non_blocking()) socket.non_blocking(true, ec);
    const std::size_t n =
        ec ? 0 : socket.write_some(boost::asio::buffer(sending_.data() + sent_, sending_.size() - sent_), ec);
    if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again) {
      waiting_ = true;
      socket.async_wait(boost::asio::ip::tcp::socket::wait_write, [self](boost::system::error_code ec) {
        self->waiting_ = false;
        if (ec) return self->fail(ec);
        self->send_on();
      });
      return;
    }
    if (ec) return fail(ec);
    sent_ += n;
  }
}

// Bytes that cannot be sent end the connection: its reads end too, so its owner learns of it.
void GatheredWrites::fail(boost::system::error_code ec) {
  if (failure_) return;
  failure_ = ec;
  boost::system::error_code ignored;
  socket.close(ignored);
  gathered_ = std::string();
  sending_ = std::string();
  sent_ = 0;
  wake(room_waits_);
  wake(sent_waits_);
}

void GatheredWrites::wake(std::vector<std::move_only_function<void()>>& jobs) {
  std::vector<std::move_only_function<void()>> now;
  now.swap(jobs);
  for (auto& job : now) job();
}

}  // namespace tes::net::detail
