#pragma once
// The runtime's event loops for transport code. One io_context per thread: connections
// are handed out round-robin and then stay on their loop's one thread.
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

namespace tes::net {

class Runtime {
 public:
  // Created on first use; lives until the process ends.
  static Runtime& get();
  boost::asio::io_context& next_io_context();
  // The loop that runs the calling thread, or from any other thread the next one: transport
  // that a request starts (its answer fetched from another host) stays on the request's loop,
  // and what passes between the two ends crosses no thread.
  boost::asio::io_context& this_or_next_io_context();
  boost::asio::thread_pool& blocking_pool();

 private:
  Runtime();
  struct Impl;
  Impl* impl_;
};

}  // namespace tes::net
