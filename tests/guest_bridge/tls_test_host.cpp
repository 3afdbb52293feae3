/*
 * Runs a small HTTPS server on the loopback address for tests. An accept thread hands each
 * connection to a thread of its own, which does the handshake, reads one request, keeps it and
 * runs the current answer function with a writer for the connection. One mutex guards the answer,
 * the kept requests, the open descriptors and the thread list. Answers run outside that lock, so
 * they may take long or ask the host for its requests.
 */
#include "guest_bridge/tls_test_host.hpp"

#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/http_message.hpp"
#include "tls/session_certificate.hpp"
#include "tls/tls_config.hpp"

namespace tes::test {

// Names compare without case and the first match wins. The pointer leads into `headers`, so it
// holds only while that list is unchanged.
const std::string* HostRequest::header(std::string_view name) const {
  for (const auto& h : headers)
    if (net::iequals(h.name, name)) return &h.value;
  return nullptr;
}

std::string http_answer(int status, std::string_view content_type, std::string_view body,
                        std::string_view more_headers) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
  if (!content_type.empty()) out += "Content-Type: " + std::string(content_type) + "\r\n";
  // Appended as given: each extra field must bring its own line end, or it would run into
  // Content-Length.
  out += std::string(more_headers);
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  out += body;
  return out;
}

TlsTestHost::TlsTestHost() {
  // A write to a connection the bridge has dropped must fail, not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  auto identity = generate_session_certificate("127.0.0.1");
  if (!identity) throw std::runtime_error(identity.error());
  auto config = session_server_config(identity->certificate, identity->private_key);
  if (!config) throw std::runtime_error(config.error());
  config_ = *config;
  fingerprint_ = identity->fingerprint;
  answer_ = [](const HostRequest&, const SendBytes& send) {
    send(http_answer(200, "application/json", R"({"status":"ok","version":"1.0"})"));
  };

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the system picks a free one, and getsockname reads it back into `addr`
  // after the bind.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
    throw std::runtime_error("test host: cannot listen");
  port_ = ntohs(addr.sin_port);
  // Started last, because the new thread at once uses the listener, and its connections use the
  // configuration and the answer set above.
  acceptor_ = std::thread([this] { accept_loop(); });
}

TlsTestHost::~TlsTestHost() { stop(); }

std::string TlsTestHost::address() const { return "127.0.0.1:" + std::to_string(port_); }

// Takes effect for requests kept from now on; a request already being answered works with its own
// copy of the old function.
void TlsTestHost::answer_with(HostAnswer answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

std::vector<HostRequest> TlsTestHost::requests() const {
  std::lock_guard lock(mutex_);
  return {requests_.begin(), requests_.end()};
}

// `look` runs under the lock, so it must not call requests(), request_count() or answer_with(),
// which would wait for the same mutex. References it gets should not be used after it returns
// without care for that lock.
void TlsTestHost::with_requests(const std::function<void(const std::deque<HostRequest>&)>& look) const {
  std::lock_guard lock(mutex_);
  look(requests_);
}

std::size_t TlsTestHost::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void TlsTestHost::stop() {
  // Only the first call does the work, so the destructor may follow an explicit stop().
  if (stopping_.exchange(true)) return;
  // The acceptor goes first: after the join no descriptor or thread can be added to the lists
  // taken below. It sees the flag within about 20 ms, the time-out of its poll.
  if (acceptor_.joinable()) acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // Wakes threads blocked in a read or write, which would otherwise sit out their time-out.
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    // The threads are moved out so that they can be joined without the lock, which serve() needs
    // to finish.
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
}

void TlsTestHost::accept_loop() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    std::lock_guard lock(mutex_);
    open_.push_back(fd);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

namespace {

// Reads until `buffer` holds `want` bytes; false when the connection ends first.
bool read_at_least(SSL* ssl, std::string& buffer, std::size_t want) {
  char chunk[16384];
  while (buffer.size() < want) {
    int n = SSL_read(ssl, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

bool read_request(SSL* ssl, HostRequest& request) {
  std::string buffer;
  std::size_t end = std::string::npos;
  // Asking for one byte more than is held means waiting for whatever comes next, then searching
  // again.
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
    if (!read_at_least(ssl, buffer, buffer.size() + 1)) return false;
  std::string head = buffer.substr(0, end);
  // What is left after the blank line is the beginning of the body.
  buffer.erase(0, end + 4);
  std::size_t line_end = head.find("\r\n");
  std::string line = head.substr(0, line_end);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2 characters
  // from 4, "/a".
  auto space1 = line.find(' '), space2 = line.rfind(' ');
  request.method = line.substr(0, space1);
  request.target = line.substr(space1 + 1, space2 - space1 - 1);
  std::size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
  while (at < head.size()) {
    // The last field has no line end inside `head`; find then gives npos, and the minimum turns it
    // into the end of the text.
    std::size_t next = std::min(head.find("\r\n", at), head.size());
    std::string field = head.substr(at, next - at);
    auto colon = field.find(':');
    std::string value = field.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.headers.push_back({field.substr(0, colon), value});
    at = next + 2;
  }
  std::size_t length = 0;
  if (const std::string* given = request.header("content-length")) length = std::strtoull(given->c_str(), nullptr, 10);
  // Straight into place: bodies of 64 MiB pass here.
  request.body = std::move(buffer);
  // If 4 of 10 body bytes came with the head, `filled` is 4 and the loop reads the other 6 behind
  // them. Without a Content-Length the body is empty.
  std::size_t filled = std::min(request.body.size(), length);
  request.body.resize(length);
  while (filled < length) {
    int n =
        SSL_read(ssl, request.body.data() + filled, static_cast<int>(std::min<std::size_t>(length - filled, 1 << 20)));
    if (n <= 0) return false;
    filled += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void TlsTestHost::serve(int fd) {
  SSL* ssl = SSL_new(config_.get());
  SSL_set_fd(ssl, fd);
  HostRequest request;
  // A failed handshake or a request cut short leaves no entry in the list.
  if (SSL_accept(ssl) == 1) {
    const unsigned char* protocol = nullptr;
    unsigned int size = 0;
    SSL_get0_alpn_selected(ssl, &protocol, &size);
    request.alpn.assign(reinterpret_cast<const char*>(protocol), size);
    if (read_request(ssl, request)) {
      HostAnswer answer;
      const HostRequest* kept = nullptr;
      {
        std::lock_guard lock(mutex_);
        kept = &requests_.emplace_back(std::move(request));
        answer = answer_;
      }
      // Kept requests stay where they are: the list only grows at its end.
      answer(*kept, [ssl](std::string_view bytes) {
        // SSL_write may take only part of the bytes, so the rest is offered again until none is
        // left.
        while (!bytes.empty()) {
          int n = SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
          if (n <= 0) return false;
          bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
      });
      // Sends the TLS close notice, so the peer can tell a finished answer from a broken
      // connection.
      SSL_shutdown(ssl);
    }
  }
  ERR_clear_error();
  SSL_free(ssl);
  // SSL_free leaves the descriptor open. Removing and closing it under one lock keeps stop() from
  // shutting down a number the system has already given to something else.
  std::lock_guard lock(mutex_);
  open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
  ::close(fd);
}

}  // namespace tes::test
