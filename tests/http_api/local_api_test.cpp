// The local API against a real server on loopback: the guard's order (host and origin,
// exemptions, switch, token), api_config.json read for every request, exact routing, and
// the same answers over HTTP/1.1 and HTTP/2.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/config_files.hpp"
#include "app/event_sink.hpp"
#include "db/sqlite.hpp"
#include "http_api/answers.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/local_api_guard.hpp"
#include "http_api/local_api_routes.hpp"
#include "http_api/local_api_server.hpp"
#include "http_api/router.hpp"
#include "http_api/state_jobs.hpp"
#include "http_api/web_view_events.hpp"
#include "http_readers/body_frame.hpp"
#include "net/http_message.hpp"
#include "support/http_client.hpp"
#include "support/temp_dir.hpp"
#include "util/poison_mutex.hpp"
#include "util/result.hpp"

namespace tes::http_api {
namespace {

using test::ClientRequest;
using test::HttpAnswer;

// These answers are compared byte for byte, so a change in wording, key order or spacing fails the
// tests.
constexpr const char* kPing = R"({"status":"ok","version":"1.0"})";
constexpr const char* kDisabled = R"({"error":"API is disabled. Enable it in Preferences -> API."})";
constexpr const char* kBadToken = R"({"error":"Invalid or missing Bearer token"})";
constexpr const char* kForeign = R"({"error":"Cross-origin requests are not allowed on the local API."})";

using Send = HttpAnswer (*)(std::uint16_t, const ClientRequest&);

// The parameter is the client function, so a test body is written once and run over both
// protocols.
class LocalApiTest : public ::testing::TestWithParam<Send> {
 protected:
  void SetUp() override {
    auto app = std::make_shared<SharedAppState>();
    // Set before the server starts, because the guard looks for api_config.json in this directory.
    app->lock()->projects_dir = dir.path();
    // The test and the server share one application state, which lets a test poison its lock while
    // the server runs.
    state.app = app;
    auto started = start_local_api(state, 0);
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
    port = server->port();
  }

  // Writes the file and tells the server nothing; the guard has to find the change by itself. A
  // failed write ends this helper but not the test that called it.
  void configure(bool enabled, std::string token) {
    ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{enabled, std::move(token), 57321}));
  }

  // With no headers given, the client sends its own Host; a Host passed here takes its place,
  // which the host checks rely on.
  HttpAnswer get(std::string target, std::vector<net::Header> headers = {}) {
    return GetParam()(port, {.method = "GET", .target = std::move(target), .headers = std::move(headers), .body = {}});
  }
  HttpAnswer send(std::string method, std::string target, std::vector<net::Header> headers = {}) {
    return GetParam()(
        port, {.method = std::move(method), .target = std::move(target), .headers = std::move(headers), .body = {}});
  }

  // Declared before the server and so destroyed after it: the directory is still there while the
  // server shuts down.
  test::TempDir dir;
  ApiState state;
  std::unique_ptr<net::HttpServer> server;
  std::uint16_t port = 0;
};

TEST_P(LocalApiTest, SwitchedOffAnswersOnlyTheExemptRequests) {
  // No api_config.json at all reads as switched off.
  auto ping = get("/api/ping");
  EXPECT_EQ(ping.status, 200);
  EXPECT_EQ(ping.body, kPing);
  EXPECT_EQ(*ping.header("content-type"), "application/json");
  // From here on the file exists and says off, which must give the same answers as having no file.
  configure(false, "s3cret");
  struct Case {
    const char* method;
    const char* target;
    const char* authorization;
    bool refused;
  } cases[] = {
      {"GET", "/api/ping", nullptr, false},
      {"GET", "/api/tabs?x=1", nullptr, false},  // the query is not part of the path
      {"GET", "/api/stats", nullptr, false},
      {"GET", "/api/nodes", nullptr, true},
      {"GET", "/api/nodes", "Bearer wrong", true},  // the switch comes before the token
      {"GET", "/api/nodes", "Bearer s3cret", true},
      {"GET", "/api/tabs/", nullptr, true},
      {"HEAD", "/api/ping", nullptr, true},
      {"POST", "/api/ping", nullptr, true},
      {"GET", "/api/unknown", nullptr, true},
  };
  // The exemption needs the exact method and path: HEAD or POST on /api/ping and /api/tabs with a
  // slash at the end are refused, while a query makes no difference.
  for (auto& c : cases) {
    std::vector<net::Header> h;
    if (c.authorization) h.push_back({"Authorization", c.authorization});
    auto a = send(c.method, c.target, h);
    if (c.refused) {
      EXPECT_EQ(a.status, 503) << c.method << " " << c.target;
      // An answer to HEAD has no body to compare, so its status has to do.
      if (std::string_view(c.method) != "HEAD") {
        EXPECT_EQ(a.body, kDisabled) << c.target;
      }
    } else {
      // Only the switch is tested here; what an exempt route answers beyond that depends on its
      // own data.
      EXPECT_NE(a.status, 503) << c.method << " " << c.target;
    }
  }
}

TEST_P(LocalApiTest, TokenMustMatchExactly) {
  configure(true, "s3cret");
  struct Case {
    const char* authorization;  // null: no header
    bool passes;
  } cases[] = {
      {nullptr, false},          {"Bearer s3cret", true}, {"bearer s3cret", false},
      {"Bearer  s3cret", false}, {"Bearer s3cre", false}, {"Bearer s3cret!", false},
      {"Bearer S3CRET", false},  {"Basic s3cret", false}, {"Bearer", false},
  };
  // The whole value is compared: another case, a second blank, a missing last letter and one
  // letter more are each refused.
  for (auto& c : cases) {
    std::vector<net::Header> h;
    if (c.authorization) h.push_back({"Authorization", c.authorization});
    // This path takes POST but not GET, so a GET that passes the guard ends at the router with
    // 405. No handler runs, and the test needs no tab or database.
    auto a = get("/api/nodes/batch", h);
    if (c.passes) {
      EXPECT_EQ(a.status, 405) << c.authorization;  // reached the router: never the node "batch"
      EXPECT_EQ(a.body, "");
    } else {
      EXPECT_EQ(a.status, 401) << (c.authorization ? c.authorization : "-");
      EXPECT_EQ(a.body, kBadToken);
    }
  }
  // An unknown path with a wrong token is the guard's 401, with the token the router's 404.
  EXPECT_EQ(get("/api/nope", {{"Authorization", "Bearer x"}}).status, 401);
  // With the right token the caller learns that the path does not exist; without it, the 401 above
  // hides whether it does.
  auto missing = get("/api/nope", {{"Authorization", "Bearer s3cret"}});
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "");
  // The path is known but the method is not, which the router answers with 405 and not 404.
  EXPECT_EQ(send("PUT", "/api/links/l1", {{"Authorization", "Bearer s3cret"}}).status, 405);
  // The exempt requests need no token.
  EXPECT_EQ(get("/api/ping").status, 200);
}

TEST_P(LocalApiTest, OriginAndHostAreCheckedFirst) {
  configure(true, "");
  // The port is chosen by the system, so the Host values are built from it. Putting a 1 in front
  // turns 40000 into 140000, which must not match.
  std::string p = std::to_string(port);
  struct Case {
    std::vector<net::Header> headers;
    bool refused;
  } cases[] = {
      {{{"Origin", "null"}}, true},
      {{{"Origin", ""}}, true},
      {{{"Origin", "http://tessarin.localhost/"}}, true},
      {{{"Origin", "HTTPS://tessarin.localhost"}}, true},
      {{{"Origin", "https://evil.example"}}, true},
      {{{"Origin", "tessarin://localhost"}}, false},
      {{{"Origin", "http://tessarin.localhost"}}, false},
      {{{"Origin", "https://tessarin.localhost"}}, false},
      // DNS rebinding: a page's own name pointed at 127.0.0.1 sends no Origin on GET.
      {{{"Host", "evil.example:" + p}}, true},
      {{{"Host", "127.0.0.1"}}, true},
      {{{"Host", "127.0.0.1:1" + p}}, true},
      {{{"Host", "localhost:" + p}}, false},
      {{{"Host", "[::1]:" + p}}, false},
      {{}, false},
  };
  // Origins are compared as exact text: a slash at the end or a scheme in capitals is enough to be
  // refused. A Host must name a loopback address together with this server's port.
  for (auto& c : cases) {
    auto a = get("/api/ping", c.headers);  // refused even where the switch would not apply
    std::string what = c.headers.empty() ? "-" : c.headers[0].name + ": " + c.headers[0].value;
    if (c.refused) {
      EXPECT_EQ(a.status, 403) << what;
      EXPECT_EQ(a.body, kForeign) << what;
    } else {
      EXPECT_EQ(a.status, 200) << what;
    }
  }
}

TEST_P(LocalApiTest, ConfigurationChangesTakeEffectOnTheNextRequest) {
  // Reduces a request to its status: 405 means the guard let it through, 401 that the token was
  // wrong, 503 that the API is off.
  auto with = [&](const char* token) {
    return get("/api/nodes/batch", {{"Authorization", std::string("Bearer ") + token}}).status;
  };
  configure(true, "s3cret");
  EXPECT_EQ(with("s3cret"), 405);
  configure(true, "n3w");
  EXPECT_EQ(with("s3cret"), 401);
  EXPECT_EQ(with("n3w"), 405);
  // The token is still the right one, so the 503 that follows comes from the switch alone.
  configure(false, "n3w");
  EXPECT_EQ(with("n3w"), 503);
  configure(true, "");
  EXPECT_EQ(get("/api/nodes/batch").status, 405);  // no token configured: open to local callers
  // Removing the file switches the API off again, even though it was on a moment before.
  std::filesystem::remove(dir / "api_config.json");
  EXPECT_EQ(with("n3w"), 503);
}

TEST_P(LocalApiTest, PoisonedLockDoesNotStopTheGuard) {
  configure(true, "s3cret");
  // Marks the lock as if a holder had failed inside. The guard must still get the directory from
  // the state behind it, and go on to tell a good token from a missing one.
  state.app->poison();
  EXPECT_EQ(get("/api/nodes/batch", {{"Authorization", "Bearer s3cret"}}).status, 405);
  EXPECT_EQ(get("/api/nodes/batch").status, 401);
}

// Rewrites in place that keep the file's size, and so differ only in their times, are seen at
// once, settled or not; a file that does not read leaves the API switched off.
TEST(ApiConfigReader, SeesEveryRewriteOfTheFile) {
  test::TempDir dir;
  // One reader serves the whole test, because what it remembers from one read to the next is what
  // is being tested.
  ApiConfigReader reader(dir.path());
  EXPECT_FALSE(reader.read().enabled);
  ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{true, "aaaa", 57321}));
  EXPECT_EQ(reader.read().token, "aaaa");
  // The saved text is the pattern for the rewrites: four letters are swapped for four others, so
  // the size never changes.
  const std::string text = test::read_file(dir / "api_config.json");
  const auto rewrite = [&](const char* token) {
    std::string next = text;
    next.replace(next.find("aaaa"), 4, token);
    test::write_file(dir / "api_config.json", next);
  };
  // Follows the last read almost at once, when the file's times may hardly have moved.
  rewrite("bbbb");
  EXPECT_EQ(reader.read().token, "bbbb");
  // Gives the file time to settle. The read after it must still give the same token, and the
  // rewrite after that must be noticed although the reader has seen a settled file.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(reader.read().token, "bbbb");
  rewrite("cccc");
  EXPECT_EQ(reader.read().token, "cccc");
  // A lone brace is not complete JSON. The reader must then report the API as off and not fall
  // back on the last good token.
  test::write_file(dir / "api_config.json", "{");
  EXPECT_EQ(reader.read().enabled, false);
}

// The names become part of each test's name, so a failure shows at once which protocol it
// concerns.
INSTANTIATE_TEST_SUITE_P(Protocols, LocalApiTest, ::testing::Values(&test::http1, &test::http2),
                         [](const auto& info) { return info.index == 0 ? "Http1" : "Http2"; });

TEST(LocalApiGuard, TrailingBlankInTheTokenIsRefused) {
  // HTTP/1.1 drops blanks at the end of a header value before anyone sees them; HTTP/2
  // carries them, and the guard compares what it got.
  test::TempDir dir;
  ASSERT_TRUE(save_api_config(dir.path(), ApiConfig{true, "s3cret", 57321}));
  auto app = std::make_shared<SharedAppState>();
  app->lock()->projects_dir = dir.path();
  auto server = start_local_api(ApiState{nullptr, app}, 0);
  ASSERT_TRUE(server);
  // Sent over HTTP/2 because the blank would not survive HTTP/1.1. The token differs from the
  // configured one by that blank alone.
  auto a = test::http2(
      (*server)->port(),
      {.method = "GET", .target = "/api/nodes", .headers = {{"authorization", "Bearer s3cret "}}, .body = {}});
  EXPECT_EQ(a.status, 401);
  EXPECT_EQ(a.body, kBadToken);

  // The second half calls the guard directly with a request made by hand, so it can try values
  // with a control byte or a tab that no client has to carry.
  net::HttpRequest req;
  req.method = "GET";
  req.target = "/api/nodes";
  struct Case {
    const char* value;
    int status;
  } cases[] = {{"Bearer s3cret ", 401}, {"Bearer s3cret", 0}, {"Bearer s3cret\x01", 401}, {"Bearer \ts3cret", 401}};
  for (auto& c : cases) {
    req.headers = {{"authorization", c.value}};
    auto refusal = refuse_without_access(req, ApiAccess{true, "s3cret"});
    // No refusal means the request may pass, written as 0 in the table.
    EXPECT_EQ(refusal ? refusal->status : 0, c.status) << c.value;
  }
}

TEST(LocalApiGuard, OriginWithBytesOutsideVisibleTextCountsAsAbsent) {
  net::HttpRequest req;
  req.method = "GET";
  req.target = "/api/ping";
  // The Origin has to stay second, as its value is replaced by index below. \xC3\xA9 is one
  // accented letter in UTF-8, outside visible ASCII, so the header counts as absent and the
  // matching Host decides alone.
  req.headers = {{"Host", "127.0.0.1:80"}, {"Origin", "https://\xC3\xA9vil.example"}};
  EXPECT_FALSE(refuse_foreign_caller(req, 80));
  // The same name in plain letters is read as an Origin, and as a foreign one it is refused.
  req.headers[1].value = "https://evil.example";
  EXPECT_TRUE(refuse_foreign_caller(req, 80));
}

TEST(LocalApiServer, MissingHostHeaderIsRefused) {
  test::TempDir dir;
  auto app = std::make_shared<SharedAppState>();
  app->lock()->projects_dir = dir.path();
  auto server = start_local_api(ApiState{nullptr, app}, 0);
  ASSERT_TRUE(server);
  // HTTP/1.0 allows a request without Host, and the raw call is used because the plain client adds
  // one. The guard treats the missing host as a foreign one.
  auto a = test::http1_raw((*server)->port(), "GET /api/ping HTTP/1.0\r\n\r\n");
  EXPECT_EQ(a.status, 403);
  EXPECT_EQ(a.body, kForeign);
}

// The router can be built from an empty state, since registering a route calls no handler. Adding
// or removing a route means changing this number.
TEST(LocalApiServer, RegistersEveryRouteOfTheTable) { EXPECT_EQ(local_api_router(ApiState{}).size(), 44u); }

TEST(LocalApiServer, TakenPortFailsToBind) {
  auto first = net::HttpServer::bind("127.0.0.1", 0);
  ASSERT_TRUE(first);
  // An empty state is enough here, because the bind fails before a request could need it.
  auto second = start_local_api(ApiState{}, (*first)->port());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "Address already in use");
}

TEST(LocalApiServer, BodyLimitIsTwoMebibytesInclusive) {
  // A route that reads its body, behind the same server limit as the local API.
  Router r;
  r.route("POST", "/api/echo", [](RouteRequest req, net::Reply reply) {
    // The server marks a body that is too long but still calls the handler, so the route itself
    // turns the mark into the 413.
    if (auto refusal =
            http_readers::check_body_length(http_readers::body_request(req.http), http_readers::kLocalApiBodyLimit))
      return reply(rejection_answer(*refusal));
    reply(json_answer(200, std::to_string(req.http.body.size())));
  });
  // The server and the check in the route are given the same constant; if they differed, the
  // boundary tested below would move.
  auto server = net::HttpServer::bind("127.0.0.1", 0, {.body_limit = http_readers::kLocalApiBodyLimit});
  ASSERT_TRUE(server);
  (*server)->start(to_handler(std::move(r)));
  for (auto send : {&test::http1, &test::http2}) {
    // 2 * 1024 * 1024 is 2,097,152, the largest body accepted. The echoed size shows that it
    // arrived whole; one byte more gives the 413 below.
    auto at = send((*server)->port(),
                   {.method = "POST", .target = "/api/echo", .headers = {}, .body = std::string(2097152, 'x')});
    EXPECT_EQ(at.status, 200);
    EXPECT_EQ(at.body, "2097152");
    auto over = send((*server)->port(),
                     {.method = "POST", .target = "/api/echo", .headers = {}, .body = std::string(2097153, 'x')});
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.body, "Failed to buffer the request body: length limit exceeded");
    EXPECT_EQ(*over.header("content-type"), "text/plain; charset=utf-8");
  }
}

// Jobs hold the application lock for their whole run.
template <class T>
Result<T> wait_for(std::function<void(std::move_only_function<void(Result<T>)>)> start) {
  // Turns a job that reports through a callback into a plain call: the callback fills the promise
  // and get() waits for it. A job that never called back would block the test here.
  std::promise<Result<T>> p;
  auto f = p.get_future();
  start([&p](Result<T> r) { p.set_value(std::move(r)); });
  return f.get();
}

TEST(StateJobs, LockTextsAndNoActiveTab) {
  test::TempDir dir;
  ApiState state{nullptr, std::make_shared<SharedAppState>()};
  auto graph = wait_for<int>([&](auto done) {
    // The job would return 1, so getting the error instead shows that it was not run: with no
    // active tab there is no database to give it.
    run_graph_job<int>(state, [](db::Connection&, AppState&) -> Result<int> { return 1; }, std::move(done));
  });
  EXPECT_EQ(graph.error(), "No active tab");

  // A job that fails inside poisons the lock; later jobs report their lock text.
  auto failed = wait_for<int>([&](auto done) {
    // The exception does not escape from the job's thread; it reaches the caller as an error text,
    // and the lock stays poisoned afterwards.
    run_state_job<int>(
        state.app, kDbLockPoisoned, [](AppState&) -> Result<int> { throw std::runtime_error("boom"); },
        std::move(done));
  });
  // Only the end of the text is compared, as it carries the message of the exception.
  EXPECT_TRUE(failed.error().ends_with("panicked with message \"boom\"")) << failed.error();
  EXPECT_TRUE(state.app->is_poisoned());
  auto db_job = wait_for<int>([&](auto done) {
    // The same call as the first one, and still without an active tab, but now the lock text wins:
    // the lock is checked before the tab.
    run_graph_job<int>(state, [](db::Connection&, AppState&) -> Result<int> { return 1; }, std::move(done));
  });
  EXPECT_EQ(db_job.error(), "DB lock poisoned");
  auto tab_job = wait_for<int>([&](auto done) {
    // The text for a poisoned lock is passed in by the caller, so this job reports another one
    // than the database job above for the same lock.
    run_state_job<int>(state.app, kPoisonedLockText, [](AppState&) -> Result<int> { return 1; }, std::move(done));
  });
  EXPECT_EQ(tab_job.error(), "poisoned lock: another task failed inside");
}

TEST(StateJobs, JobsRunOneAfterTheOther) {
  ApiState state{nullptr, std::make_shared<SharedAppState>()};
  // The first counts the jobs running at the moment, the second keeps the highest count seen.
  std::atomic<int> inside{0}, most{0};
  std::vector<std::future<Result<int>>> waits;
  std::vector<std::shared_ptr<std::promise<Result<int>>>> promises;
  for (int i = 0; i < 8; ++i) {
    // Shared with the callback, which may run after this turn of the loop has ended.
    auto p = std::make_shared<std::promise<Result<int>>>();
    waits.push_back(p->get_future());
    run_state_job<int>(
        state.app, kDbLockPoisoned,
        [&](AppState&) -> Result<int> {
          int now = ++inside;
          most = std::max(most.load(), now);
          // Keeps each job inside for a while, so that jobs running side by side would meet and
          // raise the count above one.
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          --inside;
          return 0;
        },
        [p](Result<int> r) { p->set_value(std::move(r)); });
  }
  // Waits for all eight jobs before the counters are read and before they go out of scope, since
  // the jobs use them by reference.
  for (auto& w : waits) EXPECT_TRUE(w.get());
  EXPECT_EQ(most.load(), 1);
}

}  // namespace
}  // namespace tes::http_api

namespace tes::http_api {
namespace {

class RecordingSink : public EventSink {
 public:
  void emit(std::string_view name, std::string payload) override {
    // Throws before recording, so a failed event leaves the list as it was.
    if (throws) throw std::runtime_error("window gone");
    seen.push_back(std::string(name) + " " + payload);
  }
  bool throws = false;
  std::vector<std::string> seen;
};

TEST(WebViewEvents, AreFireAndForget) {
  RecordingSink sink;
  ApiState state{&sink, nullptr};
  emit_graph_changed(state);
  emit_tabs_changed(state, "[]");
  // The graph event has the JSON text null as its payload, while the tabs event passes on the text
  // it was given.
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"api:graph-changed null", "tabs:changed []"}));
  sink.throws = true;
  emit_graph_changed(state);  // dropped
  // A state without a sink is allowed: there is nobody to tell, and the call does nothing.
  emit_graph_changed(ApiState{});
  // Still the two events from before, so neither of the last two calls recorded anything or let
  // the exception through.
  EXPECT_EQ(sink.seen.size(), 2u);
}

}  // namespace
}  // namespace tes::http_api

namespace tes {
namespace {

TEST(ServeLocalApiUntilExit, WritesItsLineAndServes) {
  test::TempDir dir;
  auto app = std::make_shared<SharedAppState>();
  app->lock()->projects_dir = dir.path();
  http_api::RecordingSink sink;
  // The line names the configured port, 0 included.
  ::testing::internal::CaptureStderr();
  // Despite its name the call returns while the server goes on serving, which is what lets the
  // test continue.
  http_api::serve_local_api_until_exit(sink, app, nullptr, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Tessarin API] Listening on http://127.0.0.1:0\n");

  // A port that was free a moment ago.
  std::uint16_t port = [] {
    // Binds to port 0, asks the system which port it gave, and closes the socket so that the port
    // is free again for the server.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), size) == 0 &&
              ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0;
    ::close(fd);
    // The port is stored in network byte order and must be turned round. A failure gives 0, which
    // the assertion below catches.
    return ok ? ntohs(addr.sin_port) : std::uint16_t{0};
  }();
  ASSERT_NE(port, 0);
  ::testing::internal::CaptureStderr();
  http_api::serve_local_api_until_exit(sink, app, nullptr, port);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Tessarin API] Listening on http://127.0.0.1:" + std::to_string(port) + "\n");
  // Sent right after the call has returned, so the server must already be listening by then.
  EXPECT_EQ(test::http1(port, {.method = "GET", .target = "/api/ping", .headers = {}, .body = {}}).body,
            R"({"status":"ok","version":"1.0"})");

  // A port that is taken: one line, and the program goes on without the API.
  ::testing::internal::CaptureStderr();
  // The server started by the call before still holds this port, so the same call now fails to
  // bind. It reports that on stderr and returns like the others.
  http_api::serve_local_api_until_exit(sink, app, nullptr, port);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Tessarin API] Failed to bind on 127.0.0.1:" + std::to_string(port) + ": Address already in use\n");
}

}  // namespace
}  // namespace tes
