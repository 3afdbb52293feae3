// HTTP/1.1 connections: one request at a time, keep-alive, "Expect: 100-continue",
// HEAD without a body, and chunked event streams.
#include <array>
#include <cstdio>
#include <deque>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "net/connection.hpp"

namespace tes::net::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

class Http1Connection : public Connection, public std::enable_shared_from_this<Http1Connection> {
 public:
  Http1Connection(tcp::socket socket, std::shared_ptr<ServerShared> shared)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), shared_(std::move(shared)) {}

  ~Http1Connection() override {
    if (id_) shared_->forget(*id_);
  }

  void start(std::string first_bytes) {
    id_ = shared_->track(shared_from_this());
    if (!id_) return;
    auto n = asio::buffer_copy(buffer_.prepare(first_bytes.size()), asio::buffer(first_bytes));
    buffer_.commit(n);
    read_header();
  }

  void close() override {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->shut(); });
  }

 private:
  void shut() {
    if (closed_) return;
    closed_ = true;
    if (stream_) stream_->cancel();
    stream_.reset();
    timer_.cancel();
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  void read_header() {
    if (closed_) return;
    parser_.emplace();
    parser_->header_limit(64 * 1024);
    parser_->body_limit(shared_->options.body_limit);
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                              self->on_header(ec);
                            });
  }

  void on_header(boost::system::error_code ec) {
    if (ec == http::error::body_limit) return dispatch(true);
    if (ec) return refuse_unreadable(ec);
    auto& req = parser_->get();
    auto expect = req[http::field::expect];
    if (beast::iequals(expect, "100-continue") && !parser_->is_done()) {
      auto text = std::make_shared<std::string>("HTTP/1.1 100 Continue\r\n\r\n");
      asio::async_write(socket_, asio::buffer(*text),
                        [self = shared_from_this(), text](boost::system::error_code ec, std::size_t) {
                          if (ec) return self->shut();
                          self->read_body();
                        });
      return;
    }
    read_body();
  }

  void read_body() {
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                       if (ec == http::error::body_limit) return self->dispatch(true);
                       if (ec) return self->refuse_unreadable(ec);
                       self->dispatch(false);
                     });
  }

  // A request that cannot be parsed gets 400 and the connection closes; a client that
  // simply went away gets nothing.
  void refuse_unreadable(boost::system::error_code ec) {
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

  void dispatch(bool too_large) {
    auto& msg = parser_->get();
    HttpRequest req;
    req.method = std::string(msg.method_string());
    req.target = std::string(msg.target());
    req.http_version = msg.version() == 10 ? 10 : 11;
    for (auto& f : msg) req.headers.push_back({std::string(f.name_string()), std::string(f.value())});
    req.body = std::move(msg.body());
    req.body_too_large = too_large;
    version_ = msg.version();
    // A body left unread cannot be skipped reliably: answer, then close.
    keep_alive_ = msg.keep_alive() && !too_large;
    head_ = msg.method() == http::verb::head;
    parser_.reset();
    auto exec = socket_.get_executor();
    // The reply keeps the connection alive until the answer is written.
    Reply reply([self = shared_from_this(), exec](HttpResponse res) mutable {
      asio::post(exec, [self = std::move(self), res = std::move(res)]() mutable {
        self->write_response(std::move(res));
      });
    });
    try {
      shared_->handler(std::move(req), std::move(reply));
    } catch (...) {
      // The reply was dropped unsent and answers 500.
    }
  }

  void write_response(HttpResponse res) {
    if (closed_) return;
    if (res.stream) return start_stream(std::move(res));
    auto msg = std::make_shared<http::response<http::string_body>>();
    msg->version(version_);
    msg->result(static_cast<unsigned>(res.status));
    for (auto& h : res.headers) msg->insert(h.name, h.value);
    msg->body() = std::move(res.body);
    msg->keep_alive(keep_alive_);
    msg->prepare_payload();
    auto done = [self = shared_from_this(), msg](boost::system::error_code ec, std::size_t) {
      self->after_response(ec);
    };
    if (head_) {
      auto sr = std::make_shared<http::response_serializer<http::string_body>>(*msg);
      http::async_write_header(socket_, *sr, [done, sr](boost::system::error_code ec, std::size_t n) mutable {
        done(ec, n);
      });
    } else {
      http::async_write(socket_, *msg, std::move(done));
    }
  }

  void after_response(boost::system::error_code ec) {
    if (ec) return shut();
    if (!keep_alive_) return linger();
    read_header();
  }

  // Ends the connection after its last answer: stop sending, then read and drop what the
  // client still sends (an unread body) for a short while, so that closing does not reset
  // the connection before the client has read the answer.
  void linger() {
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    timer_.expires_after(std::chrono::seconds(2));
    timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (!ec) self->shut();
    });
    drain();
  }

  void drain() {
    socket_.async_read_some(asio::buffer(discard_), [self = shared_from_this()](
                                                        boost::system::error_code ec, std::size_t) {
      if (ec) return self->shut();
      self->drain();
    });
  }

  // Event streams: the header with chunked transfer (none for HTTP/1.0, which then ends
  // with the connection), then each piece as it comes, a heartbeat while it waits.
  void start_stream(HttpResponse res) {
    chunked_ = version_ >= 11;
    if (!chunked_) keep_alive_ = false;
    std::string head = version_ >= 11 ? "HTTP/1.1 " : "HTTP/1.0 ";
    auto reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(res.status)));
    head += std::to_string(res.status) + " " + std::string(reason) + "\r\n";
    for (auto& h : res.headers) head += h.name + ": " + h.value + "\r\n";
    head += chunked_ ? "Transfer-Encoding: chunked\r\n\r\n" : "Connection: close\r\n\r\n";
    stream_ = std::move(res.stream);
    heartbeat_interval_ = res.heartbeat_interval;
    heartbeat_ = std::move(res.heartbeat);
    queue(std::move(head));
    watch_for_close();
    if (head_) return end_stream();
    if (!writing_) ask_stream();
  }

  // The next piece is asked for only once everything before it is written, so a client
  // that reads slowly holds back its own stream instead of filling memory.
  void ask_stream() {
    if (closed_ || !stream_ || asking_) return;
    asking_ = true;
    arm_heartbeat();
    auto exec = socket_.get_executor();
    std::weak_ptr<Http1Connection> weak = shared_from_this();
    stream_->next([weak, exec](std::optional<std::string> piece) {
      asio::post(exec, [weak, piece = std::move(piece)]() mutable {
        if (auto self = weak.lock()) self->on_piece(std::move(piece));
      });
    });
  }

  void arm_heartbeat() {
    if (heartbeat_interval_.count() <= 0) return;
    timer_.expires_after(heartbeat_interval_);
    timer_.async_wait([weak = std::weak_ptr<Http1Connection>(shared_from_this())](
                          boost::system::error_code ec) {
      auto self = weak.lock();
      if (ec || !self || self->closed_ || !self->stream_) return;
      // While a write is still under way the connection is not quiet.
      if (!self->writing_) self->queue(self->frame(self->heartbeat_));
      self->arm_heartbeat();
    });
  }

  void on_piece(std::optional<std::string> piece) {
    if (closed_ || !stream_) return;
    asking_ = false;
    timer_.cancel();
    if (!piece) return end_stream();
    if (!piece->empty()) queue(frame(*piece));
    if (!writing_) ask_stream();
  }

  void end_stream() {
    stream_.reset();
    timer_.cancel();
    if (chunked_ && !head_) queue("0\r\n\r\n");
    ending_ = true;
    if (!writing_) finish_stream();
  }

  // The close watch still reads the socket, so a finished stream ends the connection.
  void finish_stream() {
    ending_ = false;
    shut();
  }

  std::string frame(const std::string& piece) {
    if (!chunked_) return piece;
    char size[24];
    int n = std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    std::string out(size, n);
    out += piece;
    out += "\r\n";
    return out;
  }

  void queue(std::string bytes) {
    out_.push_back(std::move(bytes));
    if (!writing_) write_next();
  }

  void write_next() {
    if (closed_) return;
    if (out_.empty()) {
      writing_ = false;
      if (ending_) finish_stream();
      else ask_stream();
      return;
    }
    writing_ = true;
    asio::async_write(socket_, asio::buffer(out_.front()),
                      [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                        if (ec) return self->shut();
                        self->out_.pop_front();
                        self->write_next();
                      });
  }

  // While a stream runs nothing is read but the end of the connection.
  void watch_for_close() {
    socket_.async_read_some(asio::buffer(discard_), [self = shared_from_this()](
                                                        boost::system::error_code ec, std::size_t) {
      if (ec) return self->shut();
      if (self->stream_) self->watch_for_close();
    });
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  std::shared_ptr<ServerShared> shared_;
  std::optional<std::size_t> id_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  unsigned version_ = 11;
  bool keep_alive_ = true;
  bool head_ = false;
  bool closed_ = false;
  // Event stream state.
  std::shared_ptr<BodyStream> stream_;
  std::chrono::milliseconds heartbeat_interval_{0};
  std::string heartbeat_;
  bool chunked_ = true;
  bool writing_ = false;
  bool asking_ = false;
  bool ending_ = false;
  std::deque<std::string> out_;
  std::array<char, 512> discard_;
};

}  // namespace

void start_http1(tcp::socket socket, std::string first_bytes, std::shared_ptr<ServerShared> shared) {
  std::make_shared<Http1Connection>(std::move(socket), std::move(shared))->start(std::move(first_bytes));
}

}  // namespace tes::net::detail
