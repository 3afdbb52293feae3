// The hosted-session server over TLS, through curl (HTTP/1.1 and HTTP/2 by ALPN) and a pinned
// client: the join token on every path, CORS, the two route sets, the body limit, the
// announcements of guests' changes, restored file items, and a stop that ends every connection.
#include <gtest/gtest.h>

#include <filesystem>

#include "records/node.hpp"
#include "session/session_fixture.hpp"
#include "support/event_stream_client.hpp"

namespace tes::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRefused = R"({"error":"Valid session token required."})";

TEST_F(SessionTest, EveryPathNeedsTheJoinToken) {
  host_ok();
  struct Case {
    std::vector<std::string> args;
    std::string target;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {{}, "/api/ping", 401, kRefused},
      {{"-H", "Authorization: Bearer tok"}, "/api/ping", 200, R"({"status":"ok","version":"1.0"})"},
      {{}, "/api/ping?x=1&token=tok", 200, R"({"status":"ok","version":"1.0"})"},
      {{"-H", "Authorization: bearer tok"}, "/api/ping", 401, kRefused},
      {{"-H", "Authorization: Bearer nope"}, "/api/ping?token=tok", 401, kRefused},
      {{"-H", "Authorization: Bearer tok"}, "/api/ping?token=nope", 200, R"({"status":"ok","version":"1.0"})"},
      {{}, "/api/events", 401, kRefused},
      {{}, "/api/nowhere", 401, kRefused},
      {{"-H", "Authorization: Bearer tok"}, "/api/nowhere", 404, ""},
  };
  for (const char* protocol : kProtocols)
    for (const auto& c : cases) {
      std::vector<std::string> args{protocol};
      args.insert(args.end(), c.args.begin(), c.args.end());
      args.push_back(url(c.target));
      auto run = run_curl(args);
      EXPECT_EQ(run.answer.status, c.status) << protocol << " " << c.target << "\n" << run.output;
      EXPECT_EQ(run.answer.body, c.body) << protocol << " " << c.target;
      const std::string* origin = run.answer.header("access-control-allow-origin");
      EXPECT_TRUE(origin && *origin == "*") << protocol << " " << c.target;
    }

  // A tokenless preflight is answered by CORS alone.
  for (const char* protocol : kProtocols) {
    auto preflight = run_curl({protocol, "-X", "OPTIONS", "-H", "Origin: tessarin://localhost", "-H",
                               "Access-Control-Request-Method: POST", url("/api/nodes")});
    EXPECT_EQ(preflight.answer.status, 200) << preflight.output;
    for (const auto& [name, value] : {std::pair{"access-control-allow-origin", "*"},
                                      {"access-control-allow-methods", "*"},
                                      {"access-control-allow-headers", "authorization,content-type"}}) {
      const std::string* seen = preflight.answer.header(name);
      EXPECT_TRUE(seen && *seen == value) << protocol << " " << name;
    }
  }
  EXPECT_EQ(announced(), "");
}

TEST_F(SessionTest, ATokenlessUploadIsRefusedBeforeAnyContinue) {
  host_ok();
  auto c = client();
  ASSERT_TRUE(c->connected()) << c->error();
  auto answer = c->send_raw(
      "POST /api/nodes/A/media/file HTTP/1.1\r\nHost: localhost\r\nContent-Length: 60000000\r\n"
      "Expect: 100-continue\r\n\r\n");
  EXPECT_EQ(answer.status, 401);
  EXPECT_EQ(answer.body, kRefused);
}

TEST_F(SessionTest, TheRoleChoosesTheRoutes) {
  host_ok("Editor");
  for (const char* protocol : kProtocols) {
    EXPECT_EQ(curl(protocol, "GET", "/api/session").answer.body, R"({"role":"Editor"})");
    EXPECT_EQ(curl(protocol, "GET", "/api/graph").answer.status, 200);
    EXPECT_EQ(curl_json(protocol, "POST", "/api/nodes", R"({"title":"T","x":0,"y":0})").answer.status, 404);
  }
  EXPECT_EQ(announced(), "");
  ASSERT_TRUE(session::stop_host_session(*slot));

  host_ok("editor");
  for (const char* protocol : kProtocols) {
    EXPECT_EQ(curl(protocol, "GET", "/api/nodes").answer.status, 405);
    EXPECT_EQ(curl(protocol, "PATCH", "/api/nodes/batch", {"--data", "{}"}).answer.status, 405);
    EXPECT_EQ(curl(protocol, "GET", "/api/tabs").answer.status, 404);
  }
  // A guest's change reaches the host's tab, its web view and every event stream, the local
  // API's included; a refused one announces nothing.
  auto local_stream = open_event_stream_http1(local->port(), {.target = "/api/events"});
  ASSERT_EQ(local_stream->answer().status, 200);
  auto created = curl_json("--http2", "POST", "/api/nodes", R"({"title":"Guest","x":1,"y":2})");
  EXPECT_EQ(created.answer.status, 201) << created.output;
  EXPECT_EQ(announced(), "changed node/created ");
  local_stream->read_until([](const std::string& b) { return b.find("\n\n") != std::string::npos; },
                           std::chrono::seconds(20));
  EXPECT_NE(local_stream->body().find(R"(data: {"kind":"node","action":"created"})"), std::string::npos)
      << local_stream->body();
  auto row = http1(local->port(), {.target = "/api/nodes"});
  EXPECT_NE(row.body.find(R"("title":"Guest")"), std::string::npos) << row.body;
  // (over HTTP/1.1: curl 7.88 takes the reset that stops an HTTP/2 upload refused at its head for
  // a failure, even with the whole answer in)
  auto tokenless = run_curl({"--http1.1", "-X", "POST", "-H", "Content-Type: application/json", "--data",
                             R"({"title":"T","x":0,"y":0})", url("/api/nodes")});
  EXPECT_EQ(tokenless.answer.status, 401);
  EXPECT_EQ(curl("--http1.1", "POST", "/api/nowhere", {"--data", "{}"}).answer.status, 404);
  EXPECT_EQ(announced(), "");
}

TEST_F(SessionTest, BodiesUpTo64MiB) {
  host_ok();
  // A 3 MiB batch: too large for the local API, taken here.
  std::string batch = "[";
  const std::string item = R"({"title":")" + std::string(1000, 'x') + R"(","x":0,"y":0},)";
  while (batch.size() < 3uz * 1024 * 1024) batch += item;
  batch.back() = ']';
  write_file(dir / "batch.json", batch);
  EXPECT_EQ(http1(local->port(), {.method = "POST",
                                  .target = "/api/nodes/batch",
                                  .headers = {{"Content-Type", "application/json"}},
                                  .body = batch})
                .status,
            413);
  for (const char* protocol : kProtocols) {
    auto taken = curl(protocol, "POST", "/api/nodes/batch",
                      {"-H", "Content-Type: application/json", "--data-binary", "@" + (dir / "batch.json").string()});
    EXPECT_EQ(taken.answer.status, 201) << protocol;
  }

  // Uploads of exactly 64 MiB are stored; one byte more is refused and stores nothing (the limit
  // is the server's, the same for both protocols).
  const std::string id = create_node("N");
  const fs::path media = dir / "session-media";
  write_file(dir / "over.bin", std::string(64uz * 1024 * 1024 + 1, 'b'));
  auto over = curl("--http1.1", "POST", "/api/nodes/" + id + "/media/file?ext=bin",
                   {"--data-binary", "@" + (dir / "over.bin").string()});
  EXPECT_EQ(over.answer.status, 413);
  EXPECT_EQ(over.answer.body, "Failed to buffer the request body: length limit exceeded");
  EXPECT_FALSE(fs::exists(media));
  fs::resize_file(dir / "over.bin", 64uz * 1024 * 1024);
  auto stored = curl("--http1.1", "POST", "/api/nodes/" + id + "/media/file?ext=bin",
                     {"--data-binary", "@" + (dir / "over.bin").string()});
  EXPECT_EQ(stored.answer.status, 201);
  ASSERT_TRUE(fs::exists(media));
  for (const auto& file : fs::directory_iterator(media)) EXPECT_EQ(file.file_size(), 64uz * 1024 * 1024);
}

TEST_F(SessionTest, RestoredFileItemsStayInsideTheSession) {
  host_ok();
  auto node = [&](const std::string& id) {
    auto a = http1(local->port(), {.target = "/api/nodes/" + id});
    EXPECT_EQ(a.status, 200) << a.body;
    return records::decode_json<TesNode>(a.body).value_or(TesNode{});
  };
  auto restore = [&](const TesNode& n) {
    write_file(dir / "restore.json", records::to_text(n));
    return curl("--http1.1", "POST", "/api/nodes/restore",
                {"-H", "Content-Type: application/json", "--data-binary", "@" + (dir / "restore.json").string()})
        .answer;
  };
  const std::string up = create_node("Up");
  ASSERT_EQ(
      curl("--http1.1", "POST", "/api/nodes/" + up + "/media/file?ext=png", {"--data-binary", "png"}).answer.status,
      201);
  const std::string local_id = create_node("Host");
  {
    auto db = app->lock();
    ASSERT_TRUE(active_connection(*db).value()->exec(
        "INSERT INTO node_media (id, node_id, src, src_type) VALUES ('host-pic', '" + local_id +
        "', '/home/u/pic.png', 'file')"));
  }
  const TesNode uploaded = node(up), hosted = node(local_id);
  ASSERT_EQ(uploaded.media.size(), 1u);

  const std::string refusal =
      R"({"error":"In a shared session, upload local files via POST /api/nodes/{id}/media/file."})";
  for (const std::string& src : {std::string("/etc/hostname"), (dir / "session-media/../api_config.json").string()}) {
    TesNode bad = uploaded;
    bad.id = "new";
    bad.media[0].id = "m-new";
    bad.media[0].src = src;
    auto refused = restore(bad);
    EXPECT_EQ(refused.status, 403) << src;
    EXPECT_EQ(refused.body, refusal);
  }
  EXPECT_EQ(http1(local->port(), {.target = "/api/nodes/new"}).status, 404);

  // This session's deletions come back, with their files; a later session keeps its own record.
  ASSERT_EQ(curl("--http1.1", "DELETE", "/api/nodes/" + up).answer.status, 204);
  ASSERT_EQ(curl("--http1.1", "DELETE", "/api/nodes/" + local_id).answer.status, 204);
  EXPECT_EQ(restore(uploaded).status, 200);
  EXPECT_EQ(restore(hosted).status, 200);
  EXPECT_EQ(node(local_id), hosted);
  ASSERT_EQ(curl("--http1.1", "DELETE", "/api/nodes/" + local_id).answer.status, 204);
  ASSERT_TRUE(session::stop_host_session(*slot));
  host_ok();
  EXPECT_EQ(restore(hosted).status, 403);
}

TEST_F(SessionTest, AStopEndsEveryConnectionTheSessionAccepted) {
  host_ok();
  auto kept = client();
  ASSERT_TRUE(kept->connected()) << kept->error();
  ASSERT_EQ(kept->http1(57400, {.target = "/api/ping", .headers = {{"Authorization", "Bearer tok"}}}).status, 200);
  auto stream = client();
  // Its head alone: the body is the endless stream.
  ASSERT_EQ(stream->send_raw("GET /api/events?token=tok HTTP/1.1\r\nHost: localhost\r\n\r\n", true).status, 200);
  CurlProcess h2_stream({"--http2", "-N", "-v", "-H", "Authorization: Bearer tok", url("/api/events")});
  std::string line;
  while (h2_stream.read_line(line) && !line.starts_with("< HTTP/")) {}
  EXPECT_EQ(line, "< HTTP/2 200 ");

  ASSERT_TRUE(session::stop_host_session(*slot));
  EXPECT_TRUE(kept->closed_within(std::chrono::seconds(10)));
  EXPECT_TRUE(stream->closed_within(std::chrono::seconds(10)));
  while (h2_stream.read_line(line)) {}
  EXPECT_NE(h2_stream.wait(), 28);  // ended by the server, not by curl's own time limit
  EXPECT_FALSE(client()->connected());
}

TEST_F(SessionTest, TheFingerprintIsTheGuestsOnlyCheck) {
  host_ok();
  std::string upper = fingerprint, colons;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (std::size_t i = 0; i < fingerprint.size(); i += 2) colons += (i ? ":" : "") + fingerprint.substr(i, 2);
  std::string other = fingerprint;
  other[0] = other[0] == '0' ? '1' : '0';
  for (const std::string& pin : {fingerprint, upper}) {
    TlsClient c(address, 57400, pinned_client_config(pin));
    EXPECT_TRUE(c.connected()) << pin << ": " << c.error();
  }
  for (const std::string& pin : {other, colons}) {
    TlsClient c(address, 57400, pinned_client_config(pin));
    EXPECT_FALSE(c.connected()) << pin;
    EXPECT_NE(c.error().find("session cert fingerprint mismatch"), std::string::npos) << c.error();
  }
}

}  // namespace
}  // namespace tes::test
