#pragma once
// HTTP/2 for clients that open with the connection preface or agreed "h2" by ALPN: one
// nghttp2 session per connection, every stream answered by the same handler. A template
// over the stream, instantiated for plain sockets and (in a file of its own) TLS.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <deque>
#include <map>
#include <thread>

#include <nghttp2/nghttp2.h>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "net/connection.hpp"
#include "net/runtime.hpp"

namespace tes::net::detail {

namespace asio = boost::asio;
using asio::ip::tcp;

struct H2Stream {
  std::int32_t id = 0;
  HttpRequest request;
  std::string authority;
  std::size_t body_bytes = 0;
  // The decoded fields of its header blocks, counted as for SETTINGS_MAX_HEADER_LIST_SIZE; past
  // the bounds nothing more of them is kept.
  std::size_t head_bytes = 0;
  std::size_t head_fields = 0;
  bool head_too_large = false;
  bool discard = false;  // its route takes no body: what comes is dropped
  // The head check: not yet asked (head still arriving), under way, passed or refused.
  enum class Gate { head, checking, admitted, refused } gate = Gate::head;
  bool ended = false;    // the client has sent its last frame
  std::size_t owed = 0;  // bytes received that the stream's window has not been given back
  // What the client still owes by when: the whole head, then the whole body (with no pause
  // longer than the idle time-out), or for a refused stream its answer's way out. Zero: none.
  Clock::time_point due{};
  Clock::time_point seen{};  // the body's last bytes arrived then
  bool reset_after_answer = false;
  bool dispatched = false;
  bool answered = false;               // the handler's answer has come
  std::shared_ptr<Interest> interest;  // ended once the stream is gone
  // Response body being sent.
  std::string out;
  std::size_t out_pos = 0;
  // The answer last made progress then (its head submitted, a DATA frame sent, or new bytes
  // to send after none): with bytes waiting, no more than the idle time-out may pass after it.
  Clock::time_point progress{};
  bool out_done = false;    // no more body after `out`
  bool out_broken = false;  // the body broke off after `out`: the stream is reset
  // Given the room of `out` once the stream is over: its DATA frames are then written.
  std::function<void(std::string&&)> recycle;
  std::shared_ptr<BodyStream> source;
  bool asking = false;
  std::unique_ptr<asio::steady_timer> heartbeat_timer;
  std::chrono::milliseconds heartbeat_interval{0};
  std::string heartbeat;

  ~H2Stream() {
    if (interest) interest->end();
    if (recycle) recycle(std::move(out));
  }
  std::size_t unsent() const { return out.size() - out_pos; }
};

// A head check's verdict given while the check is still being called, on the same thread.
struct InlineVerdict {
  std::thread::id thread = std::this_thread::get_id();
  std::atomic<bool> open{true};
  std::optional<std::optional<HttpResponse>> verdict;
};

template <class Stream>
class Http2Connection : public Connection {
 public:
  Http2Connection(Stream stream, std::shared_ptr<ServerShared> shared)
      : Connection(stream.get_executor()), socket_(std::move(stream)), shared_(std::move(shared)) {}

  ~Http2Connection() override {
    for (auto& [id, s] : streams_)
      if (s->source) s->source->cancel();
    if (session_) nghttp2_session_del(session_);
    shared_->release_body(held_);
    if (id_) shared_->forget(*id_);
  }

  void start(std::string first_bytes, std::size_t id) {
    if (!shared_->adopt(id, self_as<Http2Connection>())) return shut();
    id_ = id;
    nghttp2_session_callbacks* cbs;
    nghttp2_session_callbacks_new(&cbs);
    nghttp2_session_callbacks_set_on_begin_headers_callback(cbs, on_begin_headers);
    nghttp2_session_callbacks_set_on_header_callback(cbs, on_header);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(cbs, on_data);
    nghttp2_session_callbacks_set_on_frame_recv_callback(cbs, on_frame);
    nghttp2_session_callbacks_set_on_stream_close_callback(cbs, on_close);
    nghttp2_session_callbacks_set_on_frame_send_callback(cbs, on_frame_sent);
    nghttp2_option* opt;
    nghttp2_option_new(&opt);
    // Windows are given back only for bodies kept: a refused stream's window stays shut and
    // a connection's unfinished bodies stay within their limit.
    nghttp2_option_set_no_auto_window_update(opt, 1);
    // Header values reach the guards exactly as sent; they judge blanks themselves.
    nghttp2_option_set_no_rfc9113_leading_and_trailing_ws_validation(opt, 1);
    nghttp2_option_set_max_continuations(opt, kMostContinuations);
    nghttp2_session_server_new2(&session_, cbs, this, opt);
    nghttp2_option_del(opt);
    nghttp2_session_callbacks_del(cbs);
    // Each stream's first window is its share of what the connection may hold, so that a
    // client which keeps to them never goes beyond it with the bodies of all its streams.
    auto window = std::clamp<std::size_t>(held_limit() / kMaxStreams, 16uz * 1024, 65535);
    nghttp2_settings_entry settings[] = {
        {NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, kMaxStreams},
        {NGHTTP2_SETTINGS_INITIAL_WINDOW_SIZE, static_cast<uint32_t>(window)},
        {NGHTTP2_SETTINGS_MAX_HEADER_LIST_SIZE, static_cast<uint32_t>(kMostHeadBytes)}};
    nghttp2_submit_settings(session_, NGHTTP2_FLAG_NONE, settings, std::size(settings));
    idle_since_ = Clock::now();
    taken_ = idle_since_;
    data_sent_ = idle_since_;
    calm_.last = idle_since_;
    watch();
    feed(first_bytes.data(), first_bytes.size());
  }

 private:
  void shut() override {
    if (closed_) return;
    closed_ = true;
    serving(false);
    no_deadline();
    for (auto& [id, s] : streams_) {
      if (s->interest) s->interest->end();
      if (s->heartbeat_timer) s->heartbeat_timer->cancel();
      if (s->source) s->source->cancel();
      s->source.reset();
    }
    close_stream(socket_);
  }

  void feed(const char* data, std::size_t n) {
    if (closed_) return;
    auto rv = nghttp2_session_mem_recv(session_, reinterpret_cast<const uint8_t*>(data), n);
    if (rv < 0) return shut();
    flush();
    if (!closed_) read();
  }

  void read() {
    if (reading_) return;
    reading_ = true;
    socket_.async_read_some(asio::buffer(in_),
                            [self = self_as<Http2Connection>()](boost::system::error_code ec, std::size_t n) {
                              self->reading_ = false;
                              if (ec) return self->shut();
                              self->feed(self->in_.data(), n);
                            });
  }

  // Takes up the requests that wait, then sends what the session has to send; ends the
  // connection when both sides are done.
  void flush() {
    if (closed_ || writing_) return;
    dispatch_ready();
    if (closed_) return;
    pending_.clear();
    pending_pos_ = 0;
    for (;;) {
      const uint8_t* data;
      auto n = nghttp2_session_mem_send(session_, &data);
      if (n < 0) return shut();
      if (n == 0) break;
      pending_.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
      if (pending_.size() > 64uz * 1024) break;
    }
    if (pending_.empty()) {
      if (!nghttp2_session_want_read(session_) && !nghttp2_session_want_write(session_)) shut();
      return;
    }
    writing_ = true;
    taken_ = Clock::now();
    watch();
    write_pending();
  }

  // Writes `pending_` piece by piece as the peer takes it: each piece taken is progress.
  void write_pending() {
    socket_.async_write_some(asio::buffer(pending_.data() + pending_pos_, pending_.size() - pending_pos_),
                             [self = self_as<Http2Connection>()](boost::system::error_code ec, std::size_t n) {
                               if (ec) return self->shut();
                               self->taken_ = Clock::now();
                               self->pending_pos_ += n;
                               if (self->pending_pos_ < self->pending_.size()) return self->write_pending();
                               self->writing_ = false;
                               self->watch();
                               self->flush();
                             });
  }

  H2Stream* find(std::int32_t id) {
    auto it = streams_.find(id);
    return it == streams_.end() ? nullptr : it->second.get();
  }

  static Http2Connection& self_of(void* user) { return *static_cast<Http2Connection*>(user); }

  static int on_begin_headers(nghttp2_session*, const nghttp2_frame* frame, void* user) {
    if (frame->hd.type != NGHTTP2_HEADERS || frame->headers.cat != NGHTTP2_HCAT_REQUEST) return 0;
    auto& self = self_of(user);
    if (self.calming_) return 0;
    auto s = std::make_unique<H2Stream>();
    s->id = frame->hd.stream_id;
    s->request.http_version = 20;
    s->due = Clock::now() + self.shared_->options.head_timeout;
    self.streams_[s->id] = std::move(s);
    self.watch();
    return 0;
  }

  static int on_header(nghttp2_session*, const nghttp2_frame* frame, const uint8_t* name, size_t namelen,
                       const uint8_t* value, size_t valuelen, uint8_t, void* user) {
    auto* s = self_of(user).find(frame->hd.stream_id);
    if (!s || s->head_too_large) return 0;
    // Counted while decoding, so that references to the dynamic table repeated over a header
    // block never make more than the bound. The block is still decoded to its end, which keeps
    // the decoder's table in step; nothing more of it is kept.
    s->head_bytes += namelen + valuelen + 32;
    if (s->head_bytes > kMostHeadBytes || ++s->head_fields > kMostHeadFields) {
      s->head_too_large = true;
      s->request.headers = {};
      s->request.target = {};
      s->authority = {};
      // Fields after the head (trailers) beyond the bound reset the stream.
      return s->gate == H2Stream::Gate::head ? 0 : NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;
    }
    std::string_view n(reinterpret_cast<const char*>(name), namelen);
    std::string v(reinterpret_cast<const char*>(value), valuelen);
    auto& req = s->request;
    if (n == ":method") req.method = std::move(v);
    else if (n == ":path") req.target = std::move(v);
    else if (n == ":authority") s->authority = std::move(v);
    else if (!n.empty() && n[0] != ':') req.headers.push_back({std::string(n), std::move(v)});
    return 0;
  }

  static int on_data(nghttp2_session* session, uint8_t, int32_t stream_id, const uint8_t* data, size_t len,
                     void* user) {
    auto& self = self_of(user);
    // The connection's window is always given back; each stream's only for what it keeps.
    nghttp2_session_consume_connection(session, len);
    auto* s = self.find(stream_id);
    // A refused stream's bytes, and those after an answer given early, are dropped, and
    // their window stays shut.
    if (!s || s->gate == H2Stream::Gate::refused || s->dispatched) return 0;
    s->body_bytes += len;
    s->seen = Clock::now();
    if (s->body_bytes > self.shared_->options.body_limit) {
      // Answered now, without waiting for the rest, which is dropped.
      s->request.body_too_large = true;
      self.drop_body(*s);
      return 0;
    }
    if (s->discard) {
      // Read and dropped: its window is given back at once.
      nghttp2_session_consume_stream(session, stream_id, len);
      return 0;
    }
    if (!self.make_room(*s, len)) return 0;  // reset: what it sent is dropped
    if (!self.shared_->hold_body(len)) {
      self.reset(*s, NGHTTP2_REFUSED_STREAM);
      return 0;
    }
    s->request.body.append(reinterpret_cast<const char*>(data), len);
    self.held_ += len;
    s->owed += len;
    self.give_back(*s);
    return 0;
  }

  static int on_frame(nghttp2_session* session, const nghttp2_frame* frame, void* user) {
    auto& self = self_of(user);
    if (frame->hd.type == NGHTTP2_RST_STREAM && !self.calm_.take(Clock::now())) {
      // Resets far beyond any client's need (a flood of streams each reset at once): the
      // connection ends, and nothing more that it sent is taken up.
      self.calming_ = true;
      nghttp2_session_terminate_session2(session, nghttp2_session_get_last_proc_stream_id(session),
                                         NGHTTP2_ENHANCE_YOUR_CALM);
      return 0;
    }
    if (frame->hd.type != NGHTTP2_HEADERS && frame->hd.type != NGHTTP2_DATA) return 0;
    auto* s = self.find(frame->hd.stream_id);
    if (!s) return 0;
    if (frame->hd.flags & NGHTTP2_FLAG_END_STREAM) s->ended = true;
    if (frame->hd.type == NGHTTP2_HEADERS && s->gate == H2Stream::Gate::head) return self.check_head(*s), 0;
    return 0;
  }

  // A refused stream that the client has not ended is reset once its answer is out, so the
  // client stops sending the body.
  static int on_frame_sent(nghttp2_session* session, const nghttp2_frame* frame, void* user) {
    if (frame->hd.type != NGHTTP2_HEADERS && frame->hd.type != NGHTTP2_DATA) return 0;
    auto& self = self_of(user);
    if (frame->hd.type == NGHTTP2_DATA) {
      self.data_sent_ = Clock::now();
      if (auto* s = self.find(frame->hd.stream_id)) s->progress = self.data_sent_;
    }
    if (!(frame->hd.flags & NGHTTP2_FLAG_END_STREAM)) return 0;
    auto* s = self.find(frame->hd.stream_id);
    if (s && s->reset_after_answer && !s->ended)
      nghttp2_submit_rst_stream(session, NGHTTP2_FLAG_NONE, s->id, NGHTTP2_NO_ERROR);
    return 0;
  }

  static int on_close(nghttp2_session*, int32_t stream_id, uint32_t, void* user) {
    auto& self = self_of(user);
    auto it = self.streams_.find(stream_id);
    if (it != self.streams_.end()) {
      if (it->second->heartbeat_timer) it->second->heartbeat_timer->cancel();
      if (it->second->source) it->second->source->cancel();
      if (!it->second->dispatched) self.drop_body(*it->second);
      self.streams_.erase(it);
      if (self.streams_.empty()) self.idle_since_ = Clock::now();
      self.give_back_all();
      self.watch();
    }
    return 0;
  }

  Clock::time_point stream_due(const H2Stream& s) const {
    // An answer with bytes waiting must make progress.
    if (s.dispatched) return s.unsent() > 0 ? s.progress + shared_->options.idle_timeout : Clock::time_point{};
    if (s.due == Clock::time_point{}) return {};
    if (s.gate == H2Stream::Gate::admitted && !s.ended) return std::min(s.due, s.seen + shared_->options.idle_timeout);
    return s.due;
  }

  // The connection's deadline is its streams' earliest, or without a stream the idle time-out;
  // it is answering while a stream's whole request is being answered.
  void watch() {
    if (closed_) return;
    Clock::time_point next{};
    bool answering = false;
    for (auto& [id, s] : streams_) {
      answering = answering || s->dispatched;
      auto due = stream_due(*s);
      if (due != Clock::time_point{} && (next == Clock::time_point{} || due < next)) next = due;
    }
    serving(answering);
    if (streams_.empty()) next = idle_since_ + shared_->options.idle_timeout;
    // Bytes being written must be taken by the peer.
    if (writing_) {
      auto taken_by = taken_ + shared_->options.idle_timeout;
      if (next == Clock::time_point{} || taken_by < next) next = taken_by;
    }
    if (next == Clock::time_point{}) no_deadline();
    else wait_until(next);
  }

  // Without a stream the idle time is up; otherwise the streams whose time is up are reset.
  // A head still arriving holds the whole connection (nothing may come between the frames of
  // a header block): its connection closes. So does one whose peer has taken no byte, or no
  // DATA of any answer, for the idle time-out.
  void deadline_passed() override {
    if (streams_.empty()) return shut();
    auto now = Clock::now();
    const auto idle = shared_->options.idle_timeout;
    if (writing_ && taken_ + idle <= now) return shut();
    for (auto& [id, s] : streams_) {
      auto due = stream_due(*s);
      if (due == Clock::time_point{} || due > now) continue;
      if (s->gate == H2Stream::Gate::head) return shut();
      if (s->dispatched && data_sent_ + idle <= now) return shut();
      reset(*s, NGHTTP2_CANCEL);
    }
    give_back_all();
    watch();
    flush();
  }

  // The stream ends here: the client is told, and what it sent, or what was to go out, is dropped.
  void reset(H2Stream& s, uint32_t code) {
    nghttp2_submit_rst_stream(session_, NGHTTP2_FLAG_NONE, s.id, code);
    if (!s.dispatched) drop_body(s);
    s.gate = H2Stream::Gate::refused;
    s.due = {};
    if (s.dispatched) {
      if (s.interest) s.interest->end();
      if (s.source) s.source->cancel();
      s.source.reset();
      s.out = std::string();
      s.out_pos = 0;
      s.out_broken = true;
    }
  }

  void drop_body(H2Stream& s) {
    held_ -= s.request.body.size();
    shared_->release_body(s.request.body.size());
    s.request.body = std::string();
  }

  std::size_t held_limit() const {
    return std::max(shared_->options.connection_body_limit, shared_->options.body_limit);
  }

  // The oldest stream whose request is still arriving or being checked.
  H2Stream* oldest_unfinished() {
    for (auto& [id, s] : streams_)
      if ((s->gate == H2Stream::Gate::checking || s->gate == H2Stream::Gate::admitted) && !s->dispatched)
        return s.get();
    return nullptr;
  }

  // Keeps what the connection holds within its limit before `len` more bytes of `s` are kept,
  // also against a client that sent under windows it was never given back (the first ones,
  // before it had the server's settings): the oldest unfinished stream goes on, younger ones
  // giving way youngest first; a younger one that would go beyond is reset itself. False when
  // `s` was reset.
  bool make_room(H2Stream& s, std::size_t len) {
    if (held_ + len <= held_limit()) return true;
    if (oldest_unfinished() != &s) {
      reset(s, NGHTTP2_REFUSED_STREAM);
      return false;
    }
    for (auto it = streams_.rbegin(); it != streams_.rend() && held_ + len > held_limit(); ++it) {
      auto& other = *it->second;
      if (&other != &s && holds(other)) reset(other, NGHTTP2_REFUSED_STREAM);
    }
    return true;  // alone it is within the body limit, which the connection's is not below
  }

  // The head is whole: framing first, then the server's check, before any body is kept.
  // Over HTTP/2 ":authority" names the host; a "host" field beside it must agree.
  void check_head(H2Stream& s) {
    s.gate = H2Stream::Gate::checking;
    s.due = {};  // the check is the server's own work
    watch();
    if (s.head_too_large) {
      HttpResponse large;
      large.status = 431;
      return refuse(s, std::move(large));
    }
    auto& headers = s.request.headers;
    std::size_t hosts = 0;
    bool differs = false;
    for (auto& h : headers)
      if (iequals(h.name, "host")) ++hosts, differs = differs || (!s.authority.empty() && h.value != s.authority);
    if (hosts > 1 || differs) {
      HttpResponse bad;
      bad.status = 400;
      return refuse(s, std::move(bad));
    }
    if (!s.authority.empty() && hosts == 0) headers.insert(headers.begin(), {"host", s.authority});
    // A body announced beyond the limit is answered at once, as it would be at its end.
    if (const std::string* length = s.request.header("content-length"); length && too_long(*length))
      s.request.body_too_large = true;
    if (!shared_->check) return admit(s);
    std::int32_t id = s.id;
    // A verdict given during the call is applied at once, so that body bytes which follow the
    // head in the same read are never kept for a refused stream.
    auto during = std::make_shared<InlineVerdict>();
    shared_->check(s.request,
                   [self = self_as<Http2Connection>(), id, during](std::optional<HttpResponse> refusal) mutable {
                     if (during->open.load() && during->thread == std::this_thread::get_id()) {
                       during->verdict = std::move(refusal);
                       return;
                     }
                     auto exec = self->socket_.get_executor();
                     asio::post(exec, [self = std::move(self), id, refusal = std::move(refusal)]() mutable {
                       auto* s = self->find(id);
                       // A stream reset meanwhile stays so.
                       if (self->closed_ || !s || s->gate != H2Stream::Gate::checking) return;
                       if (refusal) self->refuse(*s, std::move(*refusal));
                       else self->admit(*s);
                       self->flush();
                     });
                   });
    during->open.store(false);
    if (!during->verdict) return;
    if (*during->verdict) refuse(s, std::move(**during->verdict));
    else admit(s);
  }

  bool too_long(std::string_view length) const {
    std::size_t n = 0;
    auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), n);
    if (ec == std::errc::result_out_of_range) return true;
    return ec == std::errc() && end == length.data() + length.size() && n > shared_->options.body_limit;
  }

  void admit(H2Stream& s) {
    s.gate = H2Stream::Gate::admitted;
    if (!shared_->wants_body(s.request)) {
      // Its route takes no body: what came so far is dropped, and what comes is not kept.
      s.discard = true;
      drop_body(s);
      if (s.owed > 0) nghttp2_session_consume_stream(session_, s.id, std::exchange(s.owed, 0));
    }
    if (!s.ended) {
      s.seen = Clock::now();
      s.due = s.seen + shared_->options.body_timeout;
    }
    give_back(s);
    watch();
  }

  void refuse(H2Stream& s, HttpResponse answer) {
    s.gate = H2Stream::Gate::refused;
    drop_body(s);
    s.reset_after_answer = true;
    // Its answer must be on its way out within the head time-out.
    s.due = Clock::now() + shared_->options.head_timeout;
    watch();
    // Answered from the loop, not from inside the session's callbacks.
    asio::post(socket_.get_executor(),
               [self = self_as<Http2Connection>(), id = s.id, head = s.request.method == "HEAD",
                answer = std::move(answer)]() mutable { self->respond(id, head, std::move(answer)); });
  }

  // Gives the stream's window back for what it has received while what the connection holds
  // and what its streams may still send stay within its limit. Younger streams wait; the
  // oldest unfinished one always goes on, younger ones that hold bytes giving way (youngest
  // first), so bodies finish one after another instead of all waiting.
  void give_back(H2Stream& s) {
    if (s.gate != H2Stream::Gate::admitted || s.owed == 0 || s.dispatched) return;
    // Bytes beyond the body limit are dropped, not kept.
    auto fits = [&] { return s.request.body_too_large || held_ + credit() + s.owed <= held_limit(); };
    if (!fits()) {
      if (oldest_unfinished() != &s) return;
      for (auto it = streams_.rbegin(); it != streams_.rend() && !fits(); ++it)
        if (it->second.get() != &s && holds(*it->second)) reset(*it->second, NGHTTP2_REFUSED_STREAM);
    }
    nghttp2_session_consume_stream(session_, s.id, s.owed);
    s.owed = 0;
  }

  // Body bytes that the client may still send on its streams without another window.
  std::size_t credit() const {
    std::size_t total = 0;
    for (auto& [id, s] : streams_)
      if (s->gate != H2Stream::Gate::refused && !s->ended && !s->dispatched && !s->discard)
        total += static_cast<std::size_t>(std::max(0, nghttp2_session_get_stream_local_window_size(session_, id)));
    return total;
  }

  static bool holds(const H2Stream& s) { return !s.dispatched && !s.request.body.empty(); }

  void give_back_all() {
    for (auto& [id, s] : streams_) give_back(*s);
  }

  // A request is taken up once its body is whole (or too large) and while the connection's
  // answers leave room: fewer than `kMostAnswering` of them under way and the bytes unsent
  // within the limit. Oldest first.
  void dispatch_ready() {
    if (calming_) return;
    std::size_t answering = 0, unsent = 0;
    for (auto& [id, s] : streams_) {
      if (s->dispatched && !s->answered) ++answering;
      unsent += s->unsent();
    }
    for (auto& [id, s] : streams_) {
      if (closed_ || answering >= kMostAnswering || unsent >= shared_->options.connection_answer_limit) return;
      if (s->gate != H2Stream::Gate::admitted || s->dispatched || !(s->ended || s->request.body_too_large)) continue;
      ++answering;
      dispatch(*s);
    }
  }

  void dispatch(H2Stream& s) {
    s.dispatched = true;
    s.due = {};
    // A stream answered before its end stops sending once its answer is out.
    s.reset_after_answer = !s.ended;
    watch();
    held_ -= s.request.body.size();
    shared_->release_body(s.request.body.size());
    s.interest = std::make_shared<Interest>();
    auto& req = s.request;
    auto exec = socket_.get_executor();
    std::int32_t id = s.id;
    bool head = req.method == "HEAD";
    Reply reply([self = self_as<Http2Connection>(), exec, id, head](HttpResponse res) mutable {
      asio::post(exec, [self = std::move(self), id, head, res = std::move(res)]() mutable {
        self->respond(id, head, std::move(res));
      });
    });
    HttpRequest taken = std::move(req);
    give_back_all();
    try {
      ServingInterest serving(s.interest);
      shared_->handler(std::move(taken), std::move(reply));
    } catch (...) {
      // The reply was dropped unsent and answers 500.
    }
  }

  static std::string lower(std::string_view name) {
    std::string out(name);
    for (auto& c : out)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
  }

  void respond(std::int32_t id, bool head, HttpResponse res) {
    auto* s = find(id);
    if (closed_ || !s || (s->dispatched && s->gate == H2Stream::Gate::refused)) {
      if (res.stream) res.stream->cancel();
      return;
    }
    s->answered = true;
    s->progress = Clock::now();
    std::vector<std::string> names;
    std::string status = std::to_string(res.status);
    names.reserve(res.headers.size() + 1);
    for (auto& h : res.headers) names.push_back(lower(h.name));
    std::string length;
    bool has_body = !head && res.status != 204 && res.status != 304;
    if (!res.stream) {
      length = std::to_string(res.body.size());
      if (res.status == 204 || res.status == 304) length.clear();
    }
    std::vector<nghttp2_nv> nva;
    auto add = [&](const std::string& n, const std::string& v) {
      nva.push_back({(uint8_t*)n.data(), (uint8_t*)v.data(), n.size(), v.size(), NGHTTP2_NV_FLAG_NONE});
    };
    static const std::string k_status = ":status", k_length = "content-length";
    add(k_status, status);
    for (std::size_t i = 0; i < res.headers.size(); ++i) {
      const auto& n = names[i];
      if (n == "connection" || n == "keep-alive" || n == "transfer-encoding" || n == "upgrade" || n == "content-length")
        continue;
      add(n, res.headers[i].value);
    }
    if (!length.empty()) add(k_length, length);
    nghttp2_data_provider provider{};
    provider.source.ptr = s;
    provider.read_callback = read_body;
    if (res.stream) {
      s->source = std::move(res.stream);
      s->heartbeat_interval = res.heartbeat_interval;
      s->heartbeat = std::move(res.heartbeat);
      if (head) {
        s->source->cancel();
        s->source.reset();
        s->out_done = true;
      }
    } else {
      s->out = std::move(res.body);
      s->out_done = true;
      s->recycle = std::move(res.recycle_body);
    }
    bool with_data = has_body && (s->source || !s->out.empty());
    nghttp2_submit_response(session_, id, nva.data(), nva.size(), with_data ? &provider : nullptr);
    if (s->source) ask(*s);
    flush();
  }

  static ssize_t read_body(nghttp2_session*, int32_t, uint8_t* buf, size_t length, uint32_t* flags,
                           nghttp2_data_source* source, void* user) {
    auto* s = static_cast<H2Stream*>(source->ptr);
    std::size_t left = s->out.size() - s->out_pos;
    if (left == 0) {
      // nghttp2 resets the stream (INTERNAL_ERROR), so the client sees the body cut short.
      if (s->out_broken) return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;
      if (s->out_done) {
        *flags |= NGHTTP2_DATA_FLAG_EOF;
        return 0;
      }
      // Everything before is on its way: now the next piece may come.
      self_of(user).ask(*s);
      return NGHTTP2_ERR_DEFERRED;
    }
    std::size_t n = std::min(left, length);
    std::memcpy(buf, s->out.data() + s->out_pos, n);
    s->out_pos += n;
    if (s->out_pos == s->out.size()) {
      s->out.clear();
      s->out_pos = 0;
      if (s->out_done) *flags |= NGHTTP2_DATA_FLAG_EOF;
    }
    return static_cast<ssize_t>(n);
  }

  void ask(H2Stream& s) {
    if (s.asking || !s.source) return;
    s.asking = true;
    arm_heartbeat(s);
    auto exec = socket_.get_executor();
    std::weak_ptr<Http2Connection> weak = self_as<Http2Connection>();
    std::int32_t id = s.id;
    s.source->next([weak, exec, id](std::optional<std::string> piece) {
      asio::post(exec, [weak, id, piece = std::move(piece)]() mutable {
        if (auto self = weak.lock()) self->on_piece(id, std::move(piece));
      });
    });
  }

  void arm_heartbeat(H2Stream& s) {
    if (s.heartbeat_interval.count() <= 0) return;
    if (!s.heartbeat_timer) s.heartbeat_timer = std::make_unique<asio::steady_timer>(socket_.get_executor());
    s.heartbeat_timer->expires_after(s.heartbeat_interval);
    std::weak_ptr<Http2Connection> weak = self_as<Http2Connection>();
    std::int32_t id = s.id;
    s.heartbeat_timer->async_wait([weak, id](boost::system::error_code ec) {
      auto self = weak.lock();
      if (ec || !self || self->closed_) return;
      auto* s = self->find(id);
      if (!s || !s->source) return;
      // Only a quiet stream gets one: a body still waiting to be sent is not quiet.
      if (s->out.empty()) {
        s->progress = Clock::now();
        s->out += s->heartbeat;
        nghttp2_session_resume_data(self->session_, id);
      }
      self->arm_heartbeat(*s);
      self->flush();
    });
  }

  void on_piece(std::int32_t id, std::optional<std::string> piece) {
    auto* s = find(id);
    if (closed_ || !s || !s->source) return;
    s->asking = false;
    if (s->heartbeat_timer) s->heartbeat_timer->cancel();
    if (piece) {
      if (s->unsent() == 0) s->progress = Clock::now();
      s->out += *piece;
    } else {
      if (s->source->failed()) s->out_broken = true;
      else s->out_done = true;
      s->source.reset();
    }
    nghttp2_session_resume_data(session_, id);
    // The next piece is asked for once this one has gone out (read_body), so a client
    // that reads slowly holds back its own stream instead of filling memory.
    if (s->source && s->out.empty()) ask(*s);
    flush();
  }

  Stream socket_;
  std::shared_ptr<ServerShared> shared_;
  std::optional<std::size_t> id_;
  nghttp2_session* session_ = nullptr;
  std::map<std::int32_t, std::unique_ptr<H2Stream>> streams_;
  std::array<char, 16384> in_;
  std::string pending_;
  std::size_t pending_pos_ = 0;  // of `pending_`, what the socket has taken
  static constexpr uint32_t kMaxStreams = 128;
  static constexpr std::size_t kMostAnswering = 8;
  static constexpr std::size_t kMostContinuations = 8;
  std::size_t held_ = 0;          // body bytes of streams not yet handed to the handler
  Clock::time_point idle_since_;  // the last stream closed then
  Clock::time_point taken_;       // the socket last took bytes then
  Clock::time_point data_sent_;   // the last DATA frame of an answer went out then
  // Resets the client may send: a burst of 200, and 50 more a second.
  struct ResetBudget {
    double tokens = 200;
    Clock::time_point last;
    bool take(Clock::time_point now) {
      tokens = std::min(200.0, tokens + std::chrono::duration<double>(now - last).count() * 50);
      last = now;
      if (tokens < 1) return false;
      tokens -= 1;
      return true;
    }
  } calm_;
  bool calming_ = false;  // ending for too many resets
  bool reading_ = false;
  bool writing_ = false;
  bool closed_ = false;
};

template <class Stream>
void start_http2(Stream stream, std::string first_bytes, std::shared_ptr<ServerShared> shared, std::size_t id) {
  std::make_shared<Http2Connection<Stream>>(std::move(stream), std::move(shared))->start(std::move(first_bytes), id);
}

}  // namespace tes::net::detail
