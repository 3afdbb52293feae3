// The local API against clients that try to exhaust it: bodies sent to a refused request
// are not kept (HTTP/1.1 "Expect: 100-continue", HTTP/2 streams that never end), and
// thousands of idle connections leave it answering.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nghttp2/nghttp2.h>

#include "app/app_state.hpp"
#include "app/config_files.hpp"
#include "http_api/api_state.hpp"
#include "http_api/hostile_fixture.hpp"
#include "http_api/local_api_server.hpp"
#include "net/http_message.hpp"
#include "support/h2_holder.hpp"
#include "support/http_client.hpp"
#include "support/resident.hpp"
#include "support/temp_dir.hpp"
#include "util/open_file_limit.hpp"

// Puts load on running servers over real sockets and judges them by answers, closed connections,
// resident memory and open descriptors. The HTTP/2 flood runs its own nghttp2 session, whose
// callbacks share one record through the session's user pointer. The descriptor tests form a pair:
// the parent starts this same binary again with a filter for the child test, and an environment
// variable tells the child to serve. The child prints its port and connection cap on a pipe,
// serves until its input closes, then prints how often it could not open a file.
extern char** environ;

namespace tes::http_api {
namespace {

using namespace std::chrono_literals;
using test::ClientRequest;

using test_fixture::kToken;

using test::kResidentGrowthCounts;
using test::resident_bytes;

// Opens `count` HTTP/2 streams on one connection, each sending up to `body_bytes` of body
// and never its end, and follows them for `time`. Returns how many were answered 401.
struct Flood {
  // Body bytes handed out so far by stream id; an entry appears when nghttp2 first asks for that
  // stream's body.
  std::map<std::int32_t, std::size_t> sent;
  // The limit for each stream, not for the whole connection.
  std::size_t body_bytes = 0;
  int refused = 0;
};

// Gives nghttp2 the next piece of a stream's body, at most what is left of `body_bytes`. Offered
// 16,384 bytes a time, a 2 MiB body would last 128 calls. `sent` never passes the limit, so the
// subtraction cannot wrap. The end-of-data flag is never set, which keeps the stream open on the
// client's side.
ssize_t flood_body(nghttp2_session*, int32_t stream_id, uint8_t* buf, size_t length, uint32_t*, nghttp2_data_source*,
                   void* user) {
  auto& flood = *static_cast<Flood*>(user);
  auto& sent = flood.sent[stream_id];
  std::size_t n = std::min(length, flood.body_bytes - sent);
  // Deferring parks the stream until it is resumed; a stream that has used up its bytes is simply
  // deferred again.
  if (n == 0) return NGHTTP2_ERR_DEFERRED;  // the body never ends
  std::memset(buf, 'x', n);
  sent += n;
  return static_cast<ssize_t>(n);
}

// Called once for each header field of an answer. The lengths are used because name and value are
// compared as counted bytes; returning 0 lets the session go on.
int flood_header(nghttp2_session*, const nghttp2_frame*, const uint8_t* name, size_t namelen, const uint8_t* value,
                 size_t valuelen, uint8_t, void* user) {
  if (std::string_view(reinterpret_cast<const char*>(name), namelen) == ":status" &&
      std::string_view(reinterpret_cast<const char*>(value), valuelen) == "401")
    ++static_cast<Flood*>(user)->refused;
  return 0;
}

// The session does no input or output itself: this loop writes what `mem_send` produces and feeds
// what it reads to `mem_recv`, which in turn calls `flood_header`. It ends when `time` is over or
// the connection ends, and the count of 401 answers so far is the result.
int flood_streams(std::uint16_t port, int count, std::size_t body_bytes, const std::string& token,
                  std::chrono::milliseconds time) {
  int fd = test::connect_loopback(port);
  Flood flood;
  flood.body_bytes = body_bytes;
  nghttp2_session_callbacks* cbs;
  nghttp2_session_callbacks_new(&cbs);
  nghttp2_session_callbacks_set_on_header_callback(cbs, flood_header);
  nghttp2_session* session;
  nghttp2_session_client_new(&session, cbs, &flood);
  // The session keeps its own copy of the callbacks, so the set can go at once.
  nghttp2_session_callbacks_del(cbs);
  nghttp2_settings_entry settings[] = {{NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, 256}};
  // HTTP/2 requires SETTINGS as the client's first frame, so it is queued before the requests.
  // Coming from a client, this stream limit concerns only streams the server would open.
  nghttp2_submit_settings(session, NGHTTP2_FLAG_NONE, settings, 1);
  ClientRequest request{.method = "POST", .target = "/api/import", .headers = {}, .body = {}};
  if (!token.empty()) request.headers.push_back({"authorization", "Bearer " + token});
  auto fields = test::http2_fields(port, request);
  std::vector<nghttp2_nv> nva;
  // The entries point into the strings of `fields`, which must therefore live until the requests
  // are submitted.
  for (auto& [n, v] : fields)
    nva.push_back({(uint8_t*)n.data(), (uint8_t*)v.data(), n.size(), v.size(), NGHTTP2_NV_FLAG_NONE});
  // Passing a provider keeps the end-of-stream flag off the HEADERS frame, so the server has to
  // expect a body.
  nghttp2_data_provider provider{};
  provider.read_callback = flood_body;
  // Only queues the requests; nothing reaches the socket before the loop below.
  for (int i = 0; i < count; ++i) nghttp2_submit_request(session, nullptr, nva.data(), nva.size(), &provider, nullptr);
  auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    const uint8_t* data;
    ssize_t n;
    // Stops at 0, when nothing is queued or the flow-control windows are full. The bytes behind
    // `data` are valid only until the next call, so they are written at once.
    while ((n = nghttp2_session_mem_send(session, &data)) > 0)
      if (!test::send_all(fd, std::string_view(reinterpret_cast<const char*>(data), n))) break;
    pollfd p{fd, POLLIN, 0};
    // The 20 ms limit brings the loop back to sending and to the clock even when the server is
    // silent.
    if (::poll(&p, 1, 20) <= 0) continue;
    char in[16384];
    auto got = ::recv(fd, in, sizeof in, 0);
    if (got <= 0 || nghttp2_session_mem_recv(session, reinterpret_cast<uint8_t*>(in), got) < 0) break;
    // Windows that open again let the deferred bodies go on.
    for (auto& [id, sent] : flood.sent) nghttp2_session_resume_data(session, id);
  }
  nghttp2_session_del(session);
  ::close(fd);
  return flood.refused;
}

using HostileClients = test_fixture::GuardedLocalApi;

// The announced 2,000,000 bytes stay below 2 MiB, so size is no reason to refuse. The client sends
// none of them and waits; the server has to answer 401 and close by itself, without first inviting
// the body.
TEST_F(HostileClients, TokenlessExpectContinueGetsItsRefusalFirst) {
  int fd = test::connect_loopback(port);
  std::string head = "POST /api/import HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                     "\r\nContent-Type: application/json\r\nContent-Length: 2000000\r\nExpect: 100-continue\r\n\r\n";
  ASSERT_TRUE(test::send_all(fd, head));
  std::string seen;
  EXPECT_TRUE(test::closed_within(fd, 5s, &seen));
  ::close(fd);
  EXPECT_TRUE(seen.starts_with("HTTP/1.1 401 ")) << seen;
  EXPECT_EQ(seen.find("100 Continue"), std::string::npos);
}

TEST_F(HostileClients, UnendingHttp2BodiesAreNotHeld) {
  constexpr std::size_t kMiB = 1024uz * 1024;
  auto before = resident_bytes();
  // 64 streams of 2 MiB offer 128 MiB in all, while growth must stay under 16 MiB. The server runs
  // in this process, so its buffers count in the measure.
  EXPECT_EQ(flood_streams(port, 64, 2 * kMiB, "", 2s), 64);
  if (kResidentGrowthCounts) {
    EXPECT_LT(resident_bytes() - before, 16 * kMiB);
  }
  // With the token the streams are admitted, and what the connection holds stays bounded.
  before = resident_bytes();
  EXPECT_EQ(flood_streams(port, 64, 2 * kMiB, kToken, 2s), 0);
  if (kResidentGrowthCounts) {
    EXPECT_LT(resident_bytes() - before, 16 * kMiB);
  }
  // A whole import with the token still goes through, over both protocols.
  std::vector<net::Header> auth = {{"Authorization", std::string("Bearer ") + kToken},
                                   {"Content-Type", "application/json"}};
  for (auto send : {&test::http1, &test::http2}) {
    // The server's own export serves as the import body, so the document is certain to be of a
    // kind it writes itself.
    auto graph = send(port, {.method = "GET", .target = "/api/graph", .headers = auth, .body = {}});
    ASSERT_EQ(graph.status, 200);
    auto imported = send(port, {.method = "POST", .target = "/api/import", .headers = auth, .body = graph.body});
    EXPECT_EQ(imported.status, 204) << imported.body;
  }
}

// Tokenless clients that each send a head announcing a body and then nothing (HTTP/1.1), or
// HEADERS without their end (HTTP/2), outnumber the connection places. While they hold, a
// request with the token is answered within a second, over either protocol, and so is a new
// tokenless ping; the oldest holders made room.
TEST_F(HostileClients, UnfinishedTokenlessRequestsDoNotTakeEveryPlace) {
  auto options = local_api_options();
  // A second server with few places, on the same app state and bus; the fixture's own server keeps
  // its usual options.
  options.max_connections = 16;
  auto started = start_local_api(ApiState{nullptr, app, bus}, 0, options);
  ASSERT_TRUE(started) << started.error();
  const std::uint16_t small = (*started)->port();
  // The ten announced bytes are never sent, so the request stays unfinished.
  const std::string holding_head =
      "GET /api/ping HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(small) + "\r\nContent-Length: 10\r\n\r\n";
  std::vector<std::unique_ptr<test::Socket>> h1;
  std::vector<std::unique_ptr<test::H2Holder>> h2;
  // 24 HTTP/1.1 holders and, after every third one, an HTTP/2 holder make 32 connections for 16
  // places. Mixing them leaves both kinds among the newest.
  for (int i = 0; i < 24; ++i) {
    h1.push_back(std::make_unique<test::Socket>(test::connect_loopback(small)));
    ASSERT_TRUE(test::send_all(h1.back()->fd, holding_head));
    if (i % 3 == 2) {
      h2.push_back(std::make_unique<test::H2Holder>(small));
      h2.back()->open({.method = "GET", .target = "/api/ping", .headers = {}, .body = {}}, 0, false);
      h2.back()->pump(20ms);
    }
  }
  // Gives the server time to close the holders it pushes out before they are counted.
  std::this_thread::sleep_for(200ms);
  std::size_t holding = 0;
  for (auto& s : h1) holding += test::closed_within(s->fd, 1ms) ? 0 : 1;
  for (auto& holder : h2) holding += holder->pump(1ms) ? 1 : 0;
  EXPECT_GE(holding, options.max_connections - 1);  // every place is taken by a holder

  std::vector<net::Header> auth = {{"Authorization", std::string("Bearer ") + kToken}};
  for (auto send : {&test::http1, &test::http2}) {
    // The clock starts before the connection is made, so waiting for a place counts towards the
    // second.
    auto began = std::chrono::steady_clock::now();
    auto nodes = send(small, {.method = "GET", .target = "/api/nodes", .headers = auth, .body = {}});
    EXPECT_EQ(nodes.status, 200) << nodes.body;
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  }
  EXPECT_EQ(test::http1(small, {.method = "GET", .target = "/api/ping", .headers = {}, .body = {}}).status, 200);
  EXPECT_TRUE(test::closed_within(h1.front()->fd, 1s));  // the oldest went first
}

// The child: serves the local API under the raised descriptor limit until its input ends,
// checking now and then that it can still open a file.
TEST(DescriptorFloodChild, Serve) {
  if (!std::getenv("TESSARIN_FD_FLOOD_CHILD")) GTEST_SKIP() << "run by DescriptorFlood";
  // The parent starts this process with a soft limit of 1024, so the limit has to be raised before
  // the server starts.
  raise_open_file_limit();
  test::TempDir dir;
  auto app = std::make_shared<SharedAppState>(AppState{"", dir.path(), {}});
  ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{true, "", 57321}));
  auto options = local_api_options();
  auto server = start_local_api(ApiState{nullptr, app}, 0, options);
  ASSERT_TRUE(server);
  // The leading newline sets the marker apart from gtest's own output, and the parent searches for
  // it.
  std::printf("\nport %u cap %zu\n", (*server)->port(), options.max_connections);
  // Output to a pipe is fully buffered; without the flush the parent would wait for the port in
  // vain.
  std::fflush(stdout);
  int failures = 0;
  ::fcntl(0, F_SETFL, O_NONBLOCK);
  for (int i = 0; i < 600; ++i) {  // 60 s at most
    char c;
    // Only 0 means that the parent closed its end. With the input set non-blocking, a quiet pipe
    // gives -1 and the loop goes on.
    if (::read(0, &c, 1) == 0) break;
    // Fails when connections have used up the descriptors, which is what `failures` counts.
    int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe < 0) ++failures;
    else ::close(probe);
    std::this_thread::sleep_for(100ms);
  }
  std::printf("\nfailures %d\n", failures);
  std::fflush(stdout);
}

TEST(DescriptorFlood, TwoThousandIdleConnectionsLeaveTheApiAnswering) {
  raise_open_file_limit();
  // 2000 client sockets are held in this process, and the rest is room for its other files.
  if (open_file_limit() < 2200) GTEST_SKIP() << "needs 2200 descriptors, has " << open_file_limit();
  int to_child[2], from_child[2];
  // Close-on-exec keeps the child from inheriting the parent's ends. If it held a write end of its
  // own input, it would never see that input end. The copies made by dup2 do not carry the flag.
  ASSERT_EQ(::pipe2(to_child, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(from_child, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  // Resolved here because inside the shell `/proc/self/exe` would name the shell.
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  // The argument after the command text becomes `$0`, here the path of this binary. `exec` keeps
  // the process id, so `child` serves for the kill, the wait and the descriptor count.
  const char* argv[] = {"/bin/sh", "-c", "ulimit -Sn 1024 && exec \"$0\" --gtest_filter=DescriptorFloodChild.Serve",
                        self.c_str(), nullptr};
  ::setenv("TESSARIN_FD_FLOOD_CHILD", "1", 1);
  pid_t child = 0;
  // The variable is set only around this call, so the child inherits it and the parent's later
  // tests do not see it.
  int spawned = posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
  ::unsetenv("TESSARIN_FD_FLOOD_CHILD");
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  ASSERT_EQ(spawned, 0);

  // Everything the child writes, read as it comes within `wait`, until `until` shows.
  std::string out;
  // `out` keeps everything read by earlier calls and is searched from its start, so text that has
  // already arrived is found without waiting.
  auto read_child = [&](std::string_view until, std::chrono::milliseconds wait) {
    auto end = std::chrono::steady_clock::now() + wait;
    while (out.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{from_child[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      auto n = ::read(from_child[0], buf, sizeof buf);
      // The read gives 0 once the child is gone, because the parent has closed its own copy of the
      // write end.
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out.find(until) != std::string::npos;
  };
  unsigned port = 0;
  std::size_t cap = 0;
  if (read_child(" cap ", 20s) && read_child("\n", 1s)) {
    auto at = out.find("\nport ");
    if (at != std::string::npos) std::sscanf(out.c_str() + at, "\nport %u cap %zu", &port, &cap);
  }
  // A port still 0 means no usable report came; the child is killed and reaped before the test
  // stops.
  if (port == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    FAIL() << "the child did not start: " << out;
  }
  auto ping = [&] {
    return test::http1(static_cast<std::uint16_t>(port),
                       {.method = "GET", .target = "/api/ping", .headers = {}, .body = {}})
        .status;
  };
  EXPECT_EQ(ping(), 200);
  std::vector<int> idle;
  for (int i = 0; i < 2000; ++i) {
    int fd = test::connect_loopback(static_cast<std::uint16_t>(port));
    if (fd >= 0) idle.push_back(fd);
    // i = 249 is the 250th connection, so the ping is repeated eight times while the idle ones
    // pile up.
    if (i % 250 == 249) {
      EXPECT_EQ(ping(), 200) << "after " << i + 1 << " connections";
    }
  }
  EXPECT_EQ(idle.size(), 2000u);
  std::this_thread::sleep_for(300ms);
  std::size_t closed = 0;
  for (int fd : idle) closed += test::closed_within(fd, 1ms) ? 1 : 0;
  // With a cap of 500, for example, at least 1500 of the 2000 must have been closed.
  EXPECT_GE(closed, idle.size() - cap);  // beyond the cap they went at once
  std::size_t child_fds = 0;
  // Linux lists one entry per open descriptor here. The count is taken before the idle sockets are
  // closed on this side, and 100 are allowed beyond the cap for everything that is not a client
  // connection.
  for (auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
    (void)entry;
    ++child_fds;
  }
  EXPECT_LT(child_fds, cap + 100);
  for (int fd : idle) ::close(fd);
  EXPECT_EQ(ping(), 200);

  ::close(to_child[1]);
  // Closing the write end just above ended the child's input, which it notices at its next 100 ms
  // step.
  EXPECT_TRUE(read_child("failures ", 10s)) << out;
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(from_child[0]);
  // An exit code of 0 also means that the child's own assertions held.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("failures 0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Too many open files"), std::string::npos) << out;
}

}  // namespace
}  // namespace tes::http_api
