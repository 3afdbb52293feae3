/*
 * Listens on one loop and posts each accepted socket to a loop the runtime picks, where a TLS
 * handshake or a look at the first bytes begins. ServerShared holds what the connections have in
 * common: options, callbacks, a count of held body bytes and, under its mutex, a table of weak
 * pointers by id, which keeps no connection alive. A timer sweeps that table for passed deadlines.
 * The order of calls is bind, start, then stop or stop_accepting.
 */
#include "net/http_server.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/asio_runtime.hpp"
#include "net/connection.hpp"
#include "net/http_message.hpp"
#include "net/sniffer.hpp"
#include "util/result.hpp"

namespace tes::net {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace detail {

// Ids only grow and the map is ordered by them, so walking it meets the oldest connection first.
// Returns nothing once stopped or when no room can be made.
std::optional<std::size_t> ServerShared::track(const std::shared_ptr<Connection>& c) {
  std::shared_ptr<Connection> evicted;
  std::optional<std::size_t> id;
  {
    std::lock_guard lock(mutex);
    if (stopped) return std::nullopt;
    if (open.size() >= options.max_connections) {
      // Full: the oldest connection that has not finished a request makes room, else the
      // oldest that has but answers none now; with every one answering, the new one is refused.
      auto chosen = open.end();
      // Only a standing below this one is taken, so a serving connection is never chosen. With
      // serving, finished and unproven in age order, the second is picked, then replaced by the
      // third.
      auto rank = Connection::Standing::serving;
      for (auto it = open.begin(); it != open.end(); ++it) {
        auto live = it->second.lock();
        // An entry whose connection is already gone counts as unproven: its slot is reused and
        // nothing is left to close.
        auto standing = live ? live->standing() : Connection::Standing::unproven;
        if (standing >= rank) continue;
        chosen = it;
        rank = standing;
        evicted = std::move(live);
        if (rank == Connection::Standing::unproven) break;
      }
      if (chosen == open.end()) return std::nullopt;
      open.erase(chosen);
    }
    id = next_id++;
    open.emplace(*id, c);
  }
  // Closed after the lock is released, so that closing may lead to forget, which takes the same
  // mutex.
  if (evicted) evicted->close();
  return id;
}

// Puts another object under an id already given, keeping its place in age. False when the id has
// been evicted or forgotten, or the server stopped.
bool ServerShared::adopt(std::size_t id, const std::shared_ptr<Connection>& c) {
  std::lock_guard lock(mutex);
  auto it = open.find(id);
  if (stopped || it == open.end()) return false;
  it->second = c;
  return true;
}

void ServerShared::forget(std::size_t id) {
  std::lock_guard lock(mutex);
  open.erase(id);
}

bool ServerShared::wants_body(const HttpRequest& head) const {
  if (takes_body) return takes_body(head);
  const std::string& m = head.method;
  return m != "GET" && m != "HEAD" && m != "DELETE" && m != "OPTIONS" && m != "TRACE";
}

// Reserves n bytes or changes nothing. With a body_limit of 20 MiB and the default 64 MiB for the
// server, the limit is 80 MiB. A failed exchange reloads now, so the sum is checked again.
bool ServerShared::hold_body(std::size_t n) {
  const std::size_t limit = std::max(options.server_body_limit, 4 * options.body_limit);
  std::size_t now = bodies_held.load(std::memory_order_relaxed);
  do {
    if (now + n > limit) return false;
  } while (!bodies_held.compare_exchange_weak(now, now + n, std::memory_order_relaxed));
  return true;
}

// Overdue connections are gathered as strong pointers under the lock, which keeps them alive until
// they are expired outside it.
void ServerShared::expire_overdue() {
  std::vector<std::shared_ptr<Connection>> overdue;
  auto now = Clock::now();
  {
    std::lock_guard lock(mutex);
    for (auto& [id, weak] : open)
      if (auto c = weak.lock(); c && c->overdue(now)) overdue.push_back(std::move(c));
  }
  for (auto& c : overdue) c->expire();
}

namespace {

// How often deadlines are looked at: a quarter of the shortest time-out, within 10 ms to 1 s.
std::chrono::milliseconds sweep_interval(const HttpServerOptions& options) {
  // With the defaults the shortest is 10 s, whose quarter of 2.5 s is cut to 1 s; a 20 ms time-out
  // gives 5 ms, raised to 10 ms.
  auto shorter = std::min({options.head_timeout, options.body_timeout, options.idle_timeout}) / 4;
  return std::clamp(shorter, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace detail

// Pending accepts and timer waits hold a shared pointer to this, so it can outlive the HttpServer
// until they end.
struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
  explicit Impl(asio::io_context& ctx) : loop(ctx.get_executor()), acceptor(ctx), retry(ctx), sweep(ctx) {}
  asio::io_context::executor_type loop;  // the acceptor's own
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  asio::steady_timer sweep;
  std::shared_ptr<detail::ServerShared> shared = std::make_shared<detail::ServerShared>();

  void accept() {
    // Hides the member of the same name: the new socket belongs to this loop, while the handler
    // still runs on the acceptor's.
    auto& loop = Runtime::get().next_io_context();
    acceptor.async_accept(loop, [self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
      // An accept that succeeded just as the listener closed is dropped here too, its socket
      // closing with it.
      if (ec == asio::error::operation_aborted || !self->acceptor.is_open()) return;
      if (!ec) {
        // Start on the socket's own loop; it stays there.
        auto exec = socket.get_executor();
        asio::post(exec, [socket = std::move(socket), shared = self->shared]() mutable {
          boost::system::error_code ignored;
          socket.set_option(tcp::no_delay(true), ignored);
          if (shared->options.tls) return detail::start_tls(std::move(socket), std::move(shared));
          auto deadline = detail::Clock::now() + shared->options.head_timeout;
          std::make_shared<detail::Sniffer<tcp::socket>>(std::move(socket), std::move(shared), deadline)->start();
        });
      }
      if (ec) {
        // A failed accept of one connection does not end the server; a short pause keeps
        // a lasting failure (no free descriptors) from spinning the loop.
        self->retry.expires_after(std::chrono::milliseconds(50));
        self->retry.async_wait([self](boost::system::error_code e) {
          if (!e && self->acceptor.is_open()) self->accept();
        });
        return;
      }
      self->accept();
    });
  }

  // Closes the connections whose head, body or idle time is up; after the listener has closed, for
  // as long as connections remain.
  void sweep_deadlines() {
    sweep.expires_after(detail::sweep_interval(shared->options));
    sweep.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (ec) return;
      {
        // The lock ends with this block because expire_overdue takes it again.
        std::lock_guard lock(self->shared->mutex);
        if (self->shared->stopped || (!self->acceptor.is_open() && self->shared->open.empty())) return;
      }
      self->shared->expire_overdue();
      self->sweep_deadlines();
    });
  }

  // Closes the listener on its own thread and waits for that.
  void close_listener() {
    auto close = [this] {
      boost::system::error_code ignored;
      acceptor.close(ignored);
      retry.cancel();
    };
    // Waiting on the loop's own thread would block the thread that must run the posted close.
    if (loop.running_in_this_thread()) return close();
    std::promise<void> done;
    asio::post(loop, [&] {
      close();
      done.set_value();
    });
    done.get_future().wait();
  }

  bool accepting_stopped = false;
};

HttpServer::HttpServer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::unique_ptr<HttpServer>> HttpServer::bind(const std::string& host, std::uint16_t port,
                                                     HttpServerOptions options) {
  auto impl = std::make_shared<Impl>(Runtime::get().next_io_context());
  impl->shared->options = std::move(options);
  boost::system::error_code ec;
  tcp::resolver resolver(impl->acceptor.get_executor());
  auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
  if (ec) return fail(ec.message());
  std::string last_error = "no address to bind";
  for (auto& entry : endpoints) {
    tcp::acceptor& a = impl->acceptor;
    boost::system::error_code e;
    a.open(entry.endpoint().protocol(), e);
    if (!e) a.set_option(tcp::acceptor::reuse_address(true), e);
    if (!e) a.bind(entry.endpoint(), e);
    if (!e) a.listen(asio::socket_base::max_listen_connections, e);
    if (!e) return std::unique_ptr<HttpServer>(new HttpServer(std::move(impl)));
    last_error = e.message();
    boost::system::error_code ignored;
    // An open acceptor cannot be opened again, so it is closed before the next address is tried.
    a.close(ignored);
  }
  return fail(last_error);
}

HttpServer::~HttpServer() {
  if (!impl_->accepting_stopped) stop();
}

std::uint16_t HttpServer::port() const {
  boost::system::error_code ec;
  auto ep = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

// The callbacks are stored before the post, so the loop finds them in place. Call it once: a
// second call would start a second chain of accepts.
void HttpServer::start(Handler handler, HeadCheck check, TakesBody takes_body) {
  impl_->shared->handler = std::move(handler);
  impl_->shared->check = std::move(check);
  impl_->shared->takes_body = std::move(takes_body);
  asio::post(impl_->acceptor.get_executor(), [impl = impl_] {
    impl->accept();
    impl->sweep_deadlines();
  });
}

void HttpServer::stop_accepting() {
  impl_->accepting_stopped = true;
  impl_->close_listener();
}

void HttpServer::stop() {
  impl_->close_listener();
  asio::post(impl_->loop, [impl = impl_] { impl->sweep.cancel(); });
  std::map<std::size_t, std::weak_ptr<detail::Connection>> open;
  {
    std::lock_guard lock(impl_->shared->mutex);
    // A repeated stop, such as the destructor's after an explicit one, ends here.
    if (impl_->shared->stopped) return;
    impl_->shared->stopped = true;
    // With the table emptied under the lock, connections are closed outside it, and a later forget
    // finds nothing to erase.
    open.swap(impl_->shared->open);
  }
  for (auto& [id, weak] : open)
    if (auto c = weak.lock()) c->close();
}

}  // namespace tes::net
