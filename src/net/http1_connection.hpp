#pragma once
// HTTP/1.1 connections: one request at a time, keep-alive, "Expect: 100-continue",
// HEAD without a body, chunked streamed bodies and the hand-over of upgraded connections.
// A template over the stream, instantiated for plain sockets and (in a file of its own) TLS.
#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <type_traits>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/http.hpp>

#include "net/connection.hpp"
#include "net/http1_head.hpp"
#include "net/runtime.hpp"
#include "net/upgrade.hpp"

namespace tes::net::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

// The request's head as HTTP/1.1 text, framed for the body it carries (if any).
inline std::string request_head_text(const HttpRequest& request) {
  std::string out =
      request.method + " " + request.target + (request.http_version == 10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
  for (auto& h : request.headers) {
    if (iequals(h.name, "content-length") || iequals(h.name, "transfer-encoding")) continue;
    out += h.name + ": " + h.value + "\r\n";
  }
  if (!request.body.empty()) out += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
  out += "\r\n";
  return out;
}

// A response being written; its body goes back to its owner once the write is over.
struct SentResponse {
  http::response<http::string_body> msg;
  std::function<void(std::string&&)> recycle;
  ~SentResponse() {
    if (recycle) recycle(std::move(msg.body()));
  }
};

template <class Stream>
class Http1Connection : public Connection {
 public:
  Http1Connection(Stream stream, std::shared_ptr<ServerShared> shared)
      : Connection(stream.get_executor()),
        socket_(std::move(stream)),
        timer_(socket_.get_executor()),
        shared_(std::move(shared)) {}

  ~Http1Connection() override {
    if (id_) shared_->forget(*id_);
    shared_->release_body(held_);
    if (interest_) interest_->end();
  }

  void start(std::string first_bytes, std::size_t id, Clock::time_point head_deadline) {
    if (!shared_->adopt(id, self_as<Http1Connection>())) return shut();
    id_ = id;
    if constexpr (kPlain) {
      // Answers are written at once where the kernel takes them (`write_plain`).
      boost::system::error_code ignored;
      socket_.non_blocking(true, ignored);
    }
    auto n = asio::buffer_copy(buffer_.prepare(first_bytes.size()), asio::buffer(first_bytes));
    buffer_.commit(n);
    read_head(head_deadline);
  }

 private:
  void shut() override {
    if (closed_) return;
    closed_ = true;
    serving(false);
    no_deadline();
    if (interest_) interest_->end();
    if (stream_) stream_->cancel();
    stream_.reset();
    timer_.cancel();
    close_stream(socket_);
  }

  // Between requests: idle until the next request's first byte, whose head must then be
  // whole within the head time-out.
  void await_request() {
    if (closed_) return;
    serving(false);
    if (buffer_.size() > 0) {
      // A request sent before the last answer was written starts afresh from the loop.
      asio::post(socket_.get_executor(), [self = self_as<Http1Connection>()] {
        self->read_head(Clock::now() + self->shared_->options.head_timeout);
      });
      return;
    }
    wait_until(Clock::now() + shared_->options.idle_timeout);
    auto space = buffer_.prepare(4096);
    socket_.async_read_some(space, [self = self_as<Http1Connection>()](boost::system::error_code ec, std::size_t n) {
      if (ec) return self->shut();
      self->buffer_.commit(n);
      self->read_head(Clock::now() + self->shared_->options.head_timeout);
    });
  }

  void read_head(Clock::time_point deadline) {
    if (closed_) return;
    wait_until(deadline);
    parser_.emplace();
    parser_->header_limit(kMostHeadBytes);
    // The body's length is judged once the whole head is in (a Content-Length over the limit
    // must not cut the head short before the guard has seen it).
    parser_->body_limit(boost::none);
    parse_head();
  }

  // Parses what has been read, and reads on while the head is not whole.
  void parse_head() {
    if (buffer_.size() > 0) {
      boost::system::error_code ec;
      buffer_.consume(parser_->put(buffer_.data(), ec));
      if (ec != http::error::need_more && (ec || parser_->is_header_done())) return on_header(ec);
    }
    auto space = buffer_.prepare(beast::read_size(buffer_, 64uz * 1024));
    socket_.async_read_some(space, [self = self_as<Http1Connection>()](boost::system::error_code ec, std::size_t n) {
      self->buffer_.commit(n);
      if (ec == asio::error::eof) {
        // A client that sent nothing has simply gone; one that stopped within a head sent a
        // partial message.
        if (!self->parser_->got_some()) return self->on_header(http::error::end_of_stream);
        boost::system::error_code end;
        self->parser_->put_eof(end);
        return self->on_header(end);
      }
      if (ec) return self->on_header(ec);
      self->parse_head();
    });
  }

  void on_header(boost::system::error_code ec) {
    // The head check is the server's own work: no deadline while it runs.
    no_deadline();
    if (ec) return refuse_unreadable(ec);
    auto& msg = parser_->get();
    version_ = msg.version();
    head_ = msg.method() == http::verb::head;
    request_ = HttpRequest{};
    request_.method = std::string(msg.method_string());
    request_.target = std::string(msg.target());
    request_.http_version = msg.version() == 10 ? 10 : 11;
    request_.headers.reserve(static_cast<std::size_t>(std::distance(msg.begin(), msg.end())));
    for (auto& f : msg) request_.headers.push_back({std::string(f.name_string()), std::string(f.value())});
    if (!framing_is_sound(request_.headers, version_)) return refuse_framing();
    too_large_ = false;
    if (auto length = parser_->content_length(); length && *length > shared_->options.body_limit) too_large_ = true;
    else parser_->body_limit(shared_->options.body_limit);
    if (!shared_->check) return admitted();
    calling_ = true;
    shared_->check(request_, [self = self_as<Http1Connection>()](std::optional<HttpResponse> refusal) mutable {
      if (self->on_own_thread()) {
        // Given during the check: taken up once the check has returned.
        if (self->calling_) return void(self->verdict_.emplace(std::move(refusal)));
        return self->on_verdict(std::move(refusal));
      }
      auto exec = self->socket_.get_executor();
      asio::post(exec, [self = std::move(self), refusal = std::move(refusal)]() mutable {
        self->on_verdict(std::move(refusal));
      });
    });
    calling_ = false;
    if (verdict_) on_verdict(*std::exchange(verdict_, std::nullopt));
  }

  // One Host field; a Transfer-Encoding only as a lone "chunked" on HTTP/1.1 without a
  // Content-Length beside it. Anything else could be framed differently by a proxy in front
  // (a smuggled request), so it is refused and the connection closed.
  static bool framing_is_sound(const std::vector<Header>& fields, unsigned version) {
    int hosts = 0, lengths = 0, codings = 0;
    const std::string* coding = nullptr;
    for (const Header& f : fields) {
      if (iequals(f.name, "host")) ++hosts;
      else if (iequals(f.name, "content-length")) ++lengths;
      else if (iequals(f.name, "transfer-encoding")) {
        ++codings;
        coding = &f.value;
      }
    }
    if (hosts > 1) return false;
    if (codings == 0) return true;
    if (codings > 1 || version < 11 || lengths > 0) return false;
    std::string_view value = *coding;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    return iequals(value, "chunked");
  }

  void refuse_framing() {
    keep_alive_ = false;
    HttpResponse res;
    res.status = 400;
    write_response(std::move(res));
  }

  void on_verdict(std::optional<HttpResponse> refusal) {
    if (closed_) return;
    if (!refusal) return admitted();
    // The body stays unread: the connection ends after the answer unless there is none.
    keep_alive_ = parser_->is_done() && parser_->get().keep_alive();
    parser_.reset();
    write_response(std::move(*refusal));
  }

  void admitted() {
    // A body that its route does not take is read and dropped as it comes.
    drop_body_ = !shared_->wants_body(request_);
    if (parser_->is_done() || too_large_) return dispatch();
    start_body_clock();
    // Each read takes only the buffer's free room, which the head left small: a long body
    // gets room for whole reads (given back once it is read).
    const std::size_t left = parser_->content_length_remaining().value_or(kBodyReadRoom);
    const std::size_t room = buffer_.size() + std::min(left, kBodyReadRoom);
    if (buffer_.capacity() < room) buffer_.reserve(room);
    auto expect = parser_->get()[http::field::expect];
    if (beast::iequals(expect, "100-continue")) {
      auto text = std::make_shared<std::string>("HTTP/1.1 100 Continue\r\n\r\n");
      asio::async_write(socket_, asio::buffer(*text),
                        [self = self_as<Http1Connection>(), text](boost::system::error_code ec, std::size_t) {
                          if (ec) return self->shut();
                          self->read_body();
                        });
      return;
    }
    read_body();
  }

  // The body must be whole by its deadline, and may not pause longer than the idle time-out.
  void start_body_clock() {
    reading_body_ = true;
    body_seen_ = Clock::now();
    body_due_ = body_seen_ + shared_->options.body_timeout;
    wait_until(body_deadline());
  }
  Clock::time_point body_deadline() const { return std::min(body_due_, body_seen_ + shared_->options.idle_timeout); }

  void deadline_passed() override {
    // Bytes that arrived since the deadline was set move its idle part on; so do bytes of the
    // answer that the client took.
    if (reading_body_ && body_deadline() > Clock::now()) return wait_until(body_deadline());
    if (writing_out_ && write_progress_ + shared_->options.idle_timeout > Clock::now())
      return wait_until(write_progress_ + shared_->options.idle_timeout);
    shut();
  }

  // Piece by piece, so that each arrival counts as progress.
  void read_body() {
    http::async_read_some(socket_, buffer_, *parser_,
                          [self = self_as<Http1Connection>()](boost::system::error_code ec, std::size_t) {
                            if (ec == http::error::body_limit) {
                              self->too_large_ = true;
                              return self->dispatch();
                            }
                            if (ec) return self->refuse_unreadable(ec);
                            self->body_seen_ = Clock::now();
                            if (!self->keep_body()) return self->refuse_over_budget();
                            if (self->parser_->is_done()) return self->dispatch();
                            self->read_body();
                          });
  }

  // Counts the body's new bytes against the server's budget, or drops them when the route
  // takes no body; false when the budget has no room for them.
  bool keep_body() {
    std::string& body = parser_->get().body();
    if (drop_body_) {
      body.clear();
      return true;
    }
    if (body.size() <= held_) return true;
    if (!shared_->hold_body(body.size() - held_)) return false;
    held_ = body.size();
    return true;
  }

  void release_body() { shared_->release_body(std::exchange(held_, 0)); }

  // The server holds as many unfinished bodies as it may: this one is refused, and the
  // connection ends after the answer.
  void refuse_over_budget() {
    reading_body_ = false;
    release_body();
    keep_alive_ = false;
    parser_.reset();
    HttpResponse res;
    res.status = 503;
    write_response(std::move(res));
  }

  // A request that cannot be parsed gets 400 and the connection closes; a client that
  // simply went away gets nothing.
  void refuse_unreadable(boost::system::error_code ec) {
    reading_body_ = false;  // an answer still being written goes by the deadline set
    release_body();
    boost::system::error_code http_error = http::error::end_of_stream;
    if (ec.category() != http_error.category() || ec == http::error::end_of_stream ||
        ec == http::error::partial_message) {
      return shut();
    }
    keep_alive_ = false;
    head_ = false;
    version_ = 11;
    HttpResponse res;
    res.status = ec == http::error::header_limit ? 431 : 400;
    write_response(std::move(res));
  }

  void dispatch() {
    reading_body_ = false;
    release_body();
    no_deadline();
    serving(true);
    auto& msg = parser_->get();
    HttpRequest req = std::move(request_);
    req.body = std::move(msg.body());
    if (drop_body_) req.body.clear();
    req.body_too_large = too_large_;
    // A body left unread cannot be skipped reliably: answer, then close.
    keep_alive_ = msg.keep_alive() && !too_large_;
    parser_.reset();
    if (buffer_.capacity() > kBodyReadRoom / 2 && buffer_.size() == 0) buffer_.shrink_to_fit();
    // A request that asks for an upgrade is kept, for its answer may take the connection over.
    upgrade_request_.reset();
    if (req.header("upgrade")) upgrade_request_ = req;
    // The reply keeps the connection alive until the answer is written. An answer given on the
    // connection's own thread is written there; one given while the handler runs, once it has
    // returned.
    Reply reply([self = self_as<Http1Connection>()](HttpResponse res) mutable {
      if (self->on_own_thread()) {
        if (self->calling_) return void(self->answer_.emplace(std::move(res)));
        return self->write_response(std::move(res));
      }
      auto exec = self->socket_.get_executor();
      asio::post(exec,
                 [self = std::move(self), res = std::move(res)]() mutable { self->write_response(std::move(res)); });
    });
    calling_ = true;
    if (interest_) interest_->end();
    interest_ = std::make_shared<Interest>();
    try {
      ServingInterest serving(interest_);
      shared_->handler(std::move(req), std::move(reply));
    } catch (...) {
      // The reply was dropped unsent and answers 500.
    }
    calling_ = false;
    if (answer_) write_response(*std::exchange(answer_, std::nullopt));
  }

  void write_response(HttpResponse res) {
    if (closed_) return;
    if (res.upgrade && upgrade_request_) return hand_over(*res.upgrade);
    upgrade_request_.reset();
    if (res.stream) return start_stream(std::move(res));
    answer_head_.clear();
    if (!append_answer_head(answer_head_, version_, keep_alive_, res.status, res.headers, res.body.size()))
      return write_framed(std::move(res));
    sent_body_ = std::move(res.body);
    sent_recycle_ = std::move(res.recycle_body);
    if constexpr (kPlain) {
      write_plain();
    } else {
      // A TLS stream writes one record per buffer: a small body goes with the head.
      std::array<asio::const_buffer, 2> parts = {asio::const_buffer(), asio::const_buffer()};
      if (!head_ && sent_body_.size() <= 16uz * 1024) answer_head_ += sent_body_;
      else if (!head_) parts[1] = asio::buffer(sent_body_);
      parts[0] = asio::buffer(answer_head_);
      write_all({parts.begin(), parts.end()},
                [self = self_as<Http1Connection>()](boost::system::error_code ec) { self->written(ec); });
    }
  }

  // Writes every byte of `parts` (kept in place by the caller) as the client takes them. Each
  // piece taken is progress: an answer of which the client takes nothing for the idle time-out
  // closes the connection.
  void write_all(std::vector<asio::const_buffer> parts, std::move_only_function<void(boost::system::error_code)> done) {
    writing_out_ = true;
    write_progress_ = Clock::now();
    wait_until(write_progress_ + shared_->options.idle_timeout);
    write_some(std::move(parts), std::move(done));
  }

  void write_some(std::vector<asio::const_buffer> parts,
                  std::move_only_function<void(boost::system::error_code)> done) {
    std::erase_if(parts, [](const asio::const_buffer& b) { return b.size() == 0; });
    if (parts.empty()) {
      writing_out_ = false;
      no_deadline();
      return done({});
    }
    auto pending = std::make_shared<std::vector<asio::const_buffer>>(std::move(parts));
    socket_.async_write_some(*pending, [self = self_as<Http1Connection>(), pending, done = std::move(done)](
                                           boost::system::error_code ec, std::size_t n) mutable {
      if (ec) {
        self->writing_out_ = false;
        return done(ec);
      }
      self->write_progress_ = Clock::now();
      for (auto& b : *pending) {
        const std::size_t step = std::min(n, b.size());
        b += step;
        n -= step;
      }
      self->write_some(std::move(*pending), std::move(done));
    });
  }

  // Writes what the socket takes now; the rest, if any, as it drains.
  void write_plain() {
    std::array<asio::const_buffer, 2> parts = {asio::buffer(answer_head_),
                                               head_ ? asio::const_buffer() : asio::buffer(sent_body_)};
    boost::system::error_code ec;
    std::size_t n = socket_.write_some(parts, ec);
    const bool wait = ec == asio::error::would_block || ec == asio::error::try_again;
    if (ec && !wait) return written(ec);
    if (wait) n = 0;
    const std::size_t in_head = std::min(n, parts[0].size());
    parts[0] += in_head;
    parts[1] += n - in_head;
    if (parts[0].size() + parts[1].size() == 0) return written({});
    write_all({parts.begin(), parts.end()},
              [self = self_as<Http1Connection>()](boost::system::error_code ec) { self->written(ec); });
  }

  // The answer is out (or failed): its body goes back to its owner, or is freed.
  void written(boost::system::error_code ec) {
    if (sent_recycle_) std::exchange(sent_recycle_, nullptr)(std::move(sent_body_));
    sent_body_ = std::string();
    if (answer_head_.capacity() > 4096) answer_head_ = std::string();
    after_response(ec);
  }

  // The general message writer, for the answers whose framing it sets itself.
  void write_framed(HttpResponse res) {
    auto sent = std::make_shared<SentResponse>();
    sent->recycle = std::move(res.recycle_body);
    std::shared_ptr<http::response<http::string_body>> msg(sent, &sent->msg);
    msg->version(version_);
    msg->result(static_cast<unsigned>(res.status));
    for (auto& h : res.headers) msg->insert(h.name, h.value);
    msg->body() = std::move(res.body);
    msg->keep_alive(keep_alive_);
    msg->prepare_payload();
    // The head, with a small body, is gathered first, so that over TLS (a record per buffer)
    // it goes out as one record.
    auto out = std::make_shared<std::string>(head_bytes(*msg));
    const std::string& body = msg->body();
    if (!head_ && body.size() <= 16uz * 1024) out->append(body);
    std::vector<asio::const_buffer> parts = {asio::buffer(*out)};
    if (!head_ && body.size() > 16uz * 1024) parts.push_back(asio::buffer(body));
    write_all(std::move(parts), [self = self_as<Http1Connection>(), msg, out](boost::system::error_code ec) {
      self->after_response(ec);
    });
  }

  static std::string head_bytes(http::response<http::string_body>& msg) {
    std::string out;
    http::response_serializer<http::string_body> sr(msg);
    sr.split(true);
    boost::system::error_code ec;
    while (!ec && !sr.is_header_done()) {
      sr.next(ec, [&](boost::system::error_code&, const auto& buffers) {
        for (auto b : beast::buffers_range_ref(buffers)) out.append(static_cast<const char*>(b.data()), b.size());
        sr.consume(beast::buffer_bytes(buffers));
      });
    }
    return out;
  }

  // Gives the stream and everything read for the request and after it to the taker; the
  // connection is no longer this server's.
  void hand_over(Upgrade& taker) {
    if constexpr (kPlain) {
      // The taker gets the socket as it was accepted.
      boost::system::error_code ignored;
      socket_.non_blocking(false, ignored);
    }
    HandOver handed{std::move(*upgrade_request_), {}};
    upgrade_request_.reset();
    handed.bytes = request_head_text(handed.request) + handed.request.body;
    auto rest = buffer_.data();
    handed.bytes.append(static_cast<const char*>(rest.data()), rest.size());
    buffer_.consume(buffer_.size());
    closed_ = true;
    serving(false);
    no_deadline();
    timer_.cancel();
    if (id_) shared_->forget(*std::exchange(id_, std::nullopt));
    try {
      if constexpr (std::is_same_v<Stream, tcp::socket>) taker.take_plain(std::move(socket_), std::move(handed));
      else taker.take_tls(std::move(socket_), std::move(handed));
    } catch (...) {
      // A taker that fails drops the connection.
    }
  }

  void after_response(boost::system::error_code ec) {
    if (ec) return shut();
    if (!keep_alive_) return linger();
    await_request();
  }

  // Ends the connection after its last answer, in order: over TLS the close_notify goes
  // first (the client's own is awaited only briefly), then `stop_sending`.
  void linger() {
    if (closed_) return;
    if constexpr (std::is_same_v<Stream, tcp::socket>) {
      stop_sending();
    } else {
      serving(false);
      wait_until(Clock::now() + std::chrono::seconds(3));
      timer_.expires_after(std::chrono::milliseconds(250));
      timer_.async_wait([self = self_as<Http1Connection>()](boost::system::error_code ec) {
        boost::system::error_code ignored;
        if (!ec) self->socket_.lowest_layer().cancel(ignored);
      });
      socket_.async_shutdown([self = self_as<Http1Connection>()](boost::system::error_code) { self->stop_sending(); });
    }
  }

  // Stops sending, then reads and drops what the client still sends (an unread body) for a
  // short while, so that closing does not reset the connection before the client has read
  // the answer.
  void stop_sending() {
    if (closed_) return;
    serving(false);
    wait_until(Clock::now() + std::chrono::seconds(2));
    boost::system::error_code ignored;
    socket_.lowest_layer().shutdown(tcp::socket::shutdown_send, ignored);
    timer_.expires_after(std::chrono::seconds(2));
    timer_.async_wait([self = self_as<Http1Connection>()](boost::system::error_code ec) {
      if (!ec) self->shut();
    });
    drain();
  }

  // Below TLS: after its close the stream itself reads nothing more.
  void drain() {
    tcp_socket().async_read_some(asio::buffer(discard_),
                                 [self = self_as<Http1Connection>()](boost::system::error_code ec, std::size_t) {
                                   if (ec) return self->shut();
                                   self->drain();
                                 });
  }

  tcp::socket& tcp_socket() {
    if constexpr (std::is_same_v<Stream, tcp::socket>) return socket_;
    else return socket_.next_layer();
  }

  // Streamed bodies: the header with chunked transfer (none for HTTP/1.0, which then ends
  // with the connection), then each piece as it comes. An event stream (one with a heartbeat,
  // written while it waits) runs until the client goes: its end is watched for, and the
  // connection ends with it. Any other streamed body ends by itself, and the connection then
  // stays for the next request as after any answer.
  void start_stream(HttpResponse res) {
    events_ = res.heartbeat_interval.count() > 0;
    broken_ = false;
    ended_in_order_ = false;
    chunked_ = version_ >= 11;
    if (!chunked_) keep_alive_ = false;
    std::string head = version_ >= 11 ? "HTTP/1.1 " : "HTTP/1.0 ";
    auto reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(res.status)));
    head += std::to_string(res.status) + " " + std::string(reason) + "\r\n";
    for (auto& h : res.headers) head += h.name + ": " + h.value + "\r\n";
    head += chunked_ ? "Transfer-Encoding: chunked\r\n\r\n" : "Connection: close\r\n\r\n";
    heartbeat_interval_ = res.heartbeat_interval;
    heartbeat_ = std::move(res.heartbeat);
    // A HEAD answer's stream is never asked for a piece: none may come late into the next answer.
    if (head_) res.stream->cancel();
    else stream_ = std::move(res.stream);
    queue(std::move(head));
    if (events_) watch_for_close();
    if (head_) return end_stream();
    ask_stream();
  }

  // The next piece is asked for once everything before it is being written: one piece is made
  // (or read from its source) while the one before it goes out, and a client that reads slowly
  // holds back its own stream instead of filling memory.
  void ask_stream() {
    if (closed_ || !stream_ || asking_ || out_.size() > in_flight_) return;
    asking_ = true;
    arm_heartbeat();
    auto exec = socket_.get_executor();
    std::weak_ptr<Http1Connection> weak = self_as<Http1Connection>();
    // An event stream's connection is kept by its close watch; any other by its stream, which
    // delivers its next piece or its end.
    std::shared_ptr<Http1Connection> held = events_ ? nullptr : self_as<Http1Connection>();
    stream_->next([weak, held = std::move(held), exec](std::optional<std::string> piece) mutable {
      asio::post(exec, [weak, held = std::move(held), piece = std::move(piece)]() mutable {
        if (auto self = weak.lock()) self->on_piece(std::move(piece));
      });
    });
  }

  void arm_heartbeat() {
    if (heartbeat_interval_.count() <= 0) return;
    timer_.expires_after(heartbeat_interval_);
    timer_.async_wait(
        [weak = std::weak_ptr<Http1Connection>(self_as<Http1Connection>())](boost::system::error_code ec) {
          auto self = weak.lock();
          if (ec || !self || self->closed_ || !self->stream_) return;
          // While a write is still under way the connection is not quiet.
          if (!self->writing_) self->queue_piece(self->heartbeat_);
          self->arm_heartbeat();
        });
  }

  void on_piece(std::optional<std::string> piece) {
    if (closed_ || !stream_) return;
    asking_ = false;
    timer_.cancel();
    if (!piece) return end_stream(stream_->failed());
    if (!piece->empty()) queue_piece(std::move(*piece));
    ask_stream();
  }

  // A body that broke off gets no last chunk.
  void end_stream(bool broken = false) {
    stream_.reset();
    timer_.cancel();
    broken_ = broken;
    if (chunked_ && !head_ && !broken) queue("0\r\n\r\n");
    ending_ = true;
    if (!writing_) finish_stream();
  }

  // A finished event stream ends the connection in order, once the close watch has stopped
  // reading; a broken stream is dropped at once, without TLS's close_notify.
  void finish_stream() {
    ending_ = false;
    if (broken_) return shut();
    if (!events_) return after_response({});
    if (!watching_) return linger();
    ended_in_order_ = true;
    boost::system::error_code ignored;
    socket_.lowest_layer().cancel(ignored);
  }

  // A piece of the body, over HTTP/1.1 as a chunk of its own. On a plain socket the chunk's
  // size line and end go around the piece as it is, in the same gathered write; a TLS stream,
  // which writes a record per buffer, gets the chunk as one text.
  void queue_piece(std::string piece) {
    if (!chunked_) return queue(std::move(piece));
    char size[24];
    const auto n = static_cast<std::size_t>(std::snprintf(size, sizeof size, "%zx\r\n", piece.size()));
    if constexpr (kPlain) {
      out_.emplace_back(size, n);
      out_.push_back(std::move(piece));
      return queue("\r\n");
    }
    std::string chunk;
    chunk.reserve(n + piece.size() + 2);
    chunk.append(size, n).append(piece).append("\r\n");
    queue(std::move(chunk));
  }

  void queue(std::string bytes) {
    out_.push_back(std::move(bytes));
    if (!writing_) write_next();
  }

  // Writes everything queued so far in one gathered write (the texts stay in place in `out_`,
  // whose elements do not move as more are queued behind them).
  void write_next() {
    if (closed_) return;
    if (out_.empty()) {
      writing_ = false;
      if (ending_) finish_stream();
      else ask_stream();
      return;
    }
    writing_ = true;
    constexpr std::size_t kMostBuffers = 64;
    std::vector<asio::const_buffer> parts;
    parts.reserve(std::min(out_.size(), kMostBuffers));
    for (const std::string& bytes : out_) {
      if (parts.size() == kMostBuffers) break;
      parts.push_back(asio::buffer(bytes));
    }
    const std::size_t sent = parts.size();
    in_flight_ = sent;
    ask_stream();
    write_all(std::move(parts), [self = self_as<Http1Connection>(), sent](boost::system::error_code ec) {
      if (ec) return self->shut();
      self->out_.erase(self->out_.begin(), self->out_.begin() + static_cast<std::ptrdiff_t>(sent));
      self->in_flight_ = 0;
      self->write_next();
    });
  }

  // While a stream runs nothing is read but the end of the connection.
  void watch_for_close() {
    watching_ = true;
    socket_.async_read_some(asio::buffer(discard_),
                            [self = self_as<Http1Connection>()](boost::system::error_code ec, std::size_t) {
                              self->watching_ = false;
                              if (self->ended_in_order_) return self->linger();
                              if (ec) return self->shut();
                              if (self->stream_) self->watch_for_close();
                            });
  }

  static constexpr bool kPlain = std::is_same_v<Stream, tcp::socket>;
  static constexpr std::size_t kBodyReadRoom = 64uz * 1024;

  Stream socket_;
  asio::steady_timer timer_;
  std::shared_ptr<ServerShared> shared_;
  std::optional<std::size_t> id_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  HttpRequest request_;                                 // the head of the request being read
  bool calling_ = false;                                // the check or the handler is being called
  std::optional<std::optional<HttpResponse>> verdict_;  // the check's verdict, given while it ran
  std::optional<HttpResponse> answer_;                  // the handler's answer, given while it ran
  std::string answer_head_;                             // the head being written (over TLS, a small body too)
  std::string sent_body_;                               // the body being written
  std::function<void(std::string&&)> sent_recycle_;     // takes the body back once it is written
  std::optional<HttpRequest> upgrade_request_;          // the request under way, when it asks for an upgrade
  bool too_large_ = false;
  bool drop_body_ = false;              // the request's route takes no body: it is dropped as it comes
  std::size_t held_ = 0;                // body bytes counted against the server's budget
  std::shared_ptr<Interest> interest_;  // of the request being answered
  bool writing_out_ = false;            // an answer is being written
  Clock::time_point write_progress_;    // the client last took bytes of it then
  bool reading_body_ = false;
  Clock::time_point body_due_;   // the whole body by then
  Clock::time_point body_seen_;  // the body's last bytes arrived then
  unsigned version_ = 11;
  bool keep_alive_ = true;
  bool head_ = false;
  bool closed_ = false;
  // Event stream state.
  std::shared_ptr<BodyStream> stream_;
  std::chrono::milliseconds heartbeat_interval_{0};
  std::string heartbeat_;
  bool events_ = false;  // the stream is an event stream
  bool chunked_ = true;
  bool writing_ = false;
  bool asking_ = false;
  bool ending_ = false;
  bool broken_ = false;          // the stream's body broke off
  bool watching_ = false;        // the close watch is reading
  bool ended_in_order_ = false;  // the stream is over: the close watch hands on to `linger`
  std::deque<std::string> out_;
  std::size_t in_flight_ = 0;  // of `out_`'s texts, the first ones being written
  std::array<char, 512> discard_;
};

template <class Stream>
void start_http1(Stream stream, std::string first_bytes, std::shared_ptr<ServerShared> shared, std::size_t id,
                 Clock::time_point head_deadline) {
  std::make_shared<Http1Connection<Stream>>(std::move(stream), std::move(shared))
      ->start(std::move(first_bytes), id, head_deadline);
}

}  // namespace tes::net::detail
