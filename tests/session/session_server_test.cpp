// The hosted-session server over TLS, through curl (HTTP/1.1 and HTTP/2 by ALPN) and a pinned
// client: the join token on every path, CORS, the two route sets, the body limit, the
// announcements of guests' changes, restored file items, and a stop that ends every connection.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/tabs.hpp"
#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/node.hpp"
#include "records/region.hpp"
#include "session/curl_client.hpp"
#include "session/host_session.hpp"
#include "session/session_fixture.hpp"
#include "support/event_stream_client.hpp"
#include "support/http_client.hpp"
#include "support/temp_dir.hpp"
#include "tls/tls_config.hpp"

namespace tes::test {
namespace {

namespace fs = std::filesystem;

// This is the whole body of a 401 answer. The tests compare it exactly, so a change of wording in
// the server has to be made here too.
constexpr const char* kRefused = R"({"error":"Valid session token required."})";

// Runs each row over HTTP/1.1 and HTTP/2. The token is checked before the route is looked up:
// /api/nowhere answers 401 without a token and 404 only with one, so a caller without the token
// cannot learn which paths exist.
TEST_F(SessionTest, EveryPathNeedsTheJoinToken) {
  host_ok();
  struct Case {
    std::vector<std::string> args;
    std::string target;
    int status;
    std::string body;
  };
  // The header wins over the query. A wrong bearer value with token=tok in the query is refused,
  // while the right header with token=nope passes. The query counts only when no Authorization
  // header is sent, and the scheme word is case-sensitive, so "bearer tok" is refused.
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
      // The CORS header has to be on the 401 and 404 answers as well, because a browser hides even
      // the status of a cross-origin answer that lacks it.
      const std::string* origin = run.answer.header("access-control-allow-origin");
      EXPECT_TRUE(origin && *origin == "*") << protocol << " " << c.target;
    }

  // A tokenless preflight is answered by CORS alone.
  for (const char* protocol : kProtocols) {
    // Browsers send no Authorization header with a preflight, so a token check ahead of CORS would
    // block each guest request that needs one.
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
  // announced() gives the notices gathered since its last call and empties the list. Neither
  // refused requests nor plain reads may leave one.
  EXPECT_EQ(announced(), "");
}

// The head promises 60,000,000 bytes, which is under the 64 MiB limit of 67,108,864, so the size
// is no ground for refusal. The body is never sent, so the 401 has to come from the head alone.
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

// Hosts twice in the same slot, first with a role that is not exactly "editor" and then with the
// real one, and checks which routes exist in each case.
TEST_F(SessionTest, TheRoleChoosesTheRoutes) {
  host_ok("Editor");
  for (const char* protocol : kProtocols) {
    // The role is reported as it was given, capital letter included, although it opens no changing
    // route.
    EXPECT_EQ(curl(protocol, "GET", "/api/session").answer.body, R"({"role":"Editor"})");
    EXPECT_EQ(curl(protocol, "GET", "/api/graph").answer.status, 200);
    // The answer is 404 and not 405: without the editor rows this path has no method at all.
    EXPECT_EQ(curl_json(protocol, "POST", "/api/nodes", R"({"title":"T","x":0,"y":0})").answer.status, 404);
  }
  EXPECT_EQ(announced(), "");
  // The running session has to end before host_ok can fill the same slot with the next role.
  ASSERT_TRUE(session::stop_host_session(*slot));

  host_ok("editor");
  for (const char* protocol : kProtocols) {
    // A 405 means the path is registered but not for this method. Guests can post to /api/nodes
    // but cannot list it, though the local API answers the same GET further down.
    EXPECT_EQ(curl(protocol, "GET", "/api/nodes").answer.status, 405);
    // "batch" is matched as a fixed path segment and is not taken for a node id; otherwise this
    // would reach the PATCH route for single nodes.
    EXPECT_EQ(curl(protocol, "PATCH", "/api/nodes/batch", {"--data", "{}"}).answer.status, 405);
    EXPECT_EQ(curl(protocol, "GET", "/api/tabs").answer.status, 404);
  }
  // A guest's change reaches the host's tab, its web view and every event stream, the local
  // API's included; a refused one announces nothing.
  auto local_stream = open_event_stream_http1(local->port(), {.target = "/api/events"});
  // Waiting for the answer's head makes sure the stream is open before the change that it has to
  // carry is made.
  ASSERT_EQ(local_stream->answer().status, 200);
  auto created = curl_json("--http2", "POST", "/api/nodes", R"({"title":"Guest","x":1,"y":2})");
  EXPECT_EQ(created.answer.status, 201) << created.output;
  // One change gives one "changed" notice and one event, written as kind/action.
  EXPECT_EQ(announced(), "changed node/created ");
  // An event in the stream ends with a blank line, so two newlines in a row mean that a whole one
  // has arrived. The time limit keeps a missing event from hanging the test.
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

// A guest's panels send whole records: PUT writes every field, so what is left out or null is
// cleared, while a script's PATCH with null keeps the stored value.
TEST_F(SessionTest, AWholeUpdateClearsWhatItLeavesOutAndAPatchWithNullKeepsIt) {
  host_ok();
  const char* p = "--http1.1";
  std::string id = create_node("T");
  // Gives both fields a stored value first, so that keeping and clearing them can be told apart
  // below.
  ASSERT_EQ(curl_json(p, "PATCH", "/api/nodes/" + id, R"({"description":"old text","color":"#ff0000"})").answer.status,
            200);
  auto kept = curl_json(p, "PATCH", "/api/nodes/" + id, R"({"description":null,"color":null})");
  auto node = records::decode_json<TesNode>(kept.answer.body);
  ASSERT_TRUE(node) << kept.output;
  EXPECT_EQ(node->description, "old text");
  EXPECT_EQ(node->color, "#ff0000");
  // Drops the notices of the setup, so that the check after the loop counts the two PUTs alone.
  announced();

  for (const char* protocol : kProtocols) {
    // Both ways of clearing are in one body: description is null and color is absent. The second
    // protocol sends the same values again.
    auto put = curl_json(protocol, "PUT", "/api/nodes/" + id,
                         R"({"id":")" + id + R"(","title":"T2","x":5,"y":6,"description":null,"eventDate":"2024"})");
    EXPECT_EQ(put.answer.status, 200) << put.output;
    node = records::decode_json<TesNode>(put.answer.body);
    ASSERT_TRUE(node) << put.answer.body;
    EXPECT_EQ(node->title, "T2");
    EXPECT_EQ(node->description, std::nullopt);
    EXPECT_EQ(node->color, std::nullopt) << "left out";
    EXPECT_EQ(node->event_date, "2024");
    EXPECT_EQ(node->x, 5);
  }
  // Two PUTs give two notices and two events, the notices listed first. The second PUT changes no
  // value and is announced all the same.
  EXPECT_EQ(announced(), "changed changed node/updated node/updated ");

  // The body names the record; nothing is written for another id or an unknown one.
  auto other = curl_json(p, "PUT", "/api/nodes/" + id, R"({"id":"else","title":"X","x":0,"y":0})");
  // The mismatch is found although the node in the path exists, so a body meant for another record
  // cannot overwrite this one.
  EXPECT_EQ(other.answer.status, 422);
  EXPECT_EQ(other.answer.body, R"({"error":"body id 'else' is not the path's id ')" + id + R"('"})");
  // Path and body agree here, so the 404 comes from looking up the record and not from comparing
  // the ids.
  auto unknown = curl_json(p, "PUT", "/api/nodes/nope", R"({"id":"nope","title":"X","x":0,"y":0})");
  EXPECT_EQ(unknown.answer.status, 404);
  EXPECT_EQ(unknown.answer.body, R"({"error":"Node 'nope' not found"})");
  // An id alone is not a whole node. The title and the position cannot be cleared by leaving them
  // out, so the body is refused with 422.
  EXPECT_EQ(curl_json(p, "PUT", "/api/nodes/" + id, R"({"id":")" + id + R"("})").answer.status, 422);
  EXPECT_EQ(announced(), "");

  // The size goes the same way.
  ASSERT_EQ(curl_json(p, "PATCH", "/api/nodes/" + id, R"({"width":300,"height":200})").answer.status, 200);
  // The null width in a PATCH leaves the 300 stored just before.
  node = records::decode_json<TesNode>(curl_json(p, "PATCH", "/api/nodes/" + id, R"({"width":null})").answer.body);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->width, 300);
  // The size has its own whole update: width goes from 300 to none and height from 200 to 90, with
  // no title or position needed in the body.
  auto sized = curl_json(p, "PUT", "/api/nodes/" + id + "/size", R"({"id":")" + id + R"(","width":null,"height":90})");
  EXPECT_EQ(sized.answer.status, 200) << sized.output;
  node = records::decode_json<TesNode>(sized.answer.body);
  ASSERT_TRUE(node) << sized.answer.body;
  EXPECT_EQ(node->width, std::nullopt);
  EXPECT_EQ(node->height, 90);
  EXPECT_EQ(curl_json(p, "PUT", "/api/nodes/" + id + "/size", R"({"id":"x"})").answer.status, 422);
  EXPECT_EQ(curl_json(p, "PUT", "/api/nodes/nope/size", R"({"id":"nope"})").answer.status, 404);
  // The first call takes the notices of the size changes; the second shows that reading them
  // emptied the list.
  announced();
  EXPECT_EQ(announced(), "");

  auto region =
      curl_json(p, "POST", "/api/regions", R"({"title":"R","x":0,"y":0,"width":300,"height":200,"color":"#00ff00"})");
  auto r = records::decode_json<TesRegion>(region.answer.body);
  ASSERT_TRUE(r) << region.output;
  // Regions follow the same rule as nodes: null in a PATCH keeps the color, and the PUT below
  // clears it.
  auto region_kept =
      records::decode_json<TesRegion>(curl_json(p, "PATCH", "/api/regions/" + r->id, R"({"color":null})").answer.body);
  ASSERT_TRUE(region_kept);
  EXPECT_EQ(region_kept->color, "#00ff00");
  auto region_put =
      curl_json(p, "PUT", "/api/regions/" + r->id,
                R"({"id":")" + r->id + R"(","title":"R","x":1,"y":2,"width":300,"height":200,"color":null})");
  EXPECT_EQ(region_put.answer.status, 200) << region_put.output;
  auto cleared = records::decode_json<TesRegion>(region_put.answer.body);
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->color, std::nullopt);
  // The body is a complete region, so that the answer is about the unknown id and not about a
  // missing field.
  EXPECT_EQ(curl_json(p, "PUT", "/api/regions/nope", R"({"id":"nope","title":"R","x":0,"y":0,"width":1,"height":1})")
                .answer.body,
            R"({"error":"Region 'nope' not found"})");

  // An edge needs two existing nodes, so a second one is made for its other end.
  std::string target = create_node("U");
  auto edge = curl_json(p, "POST", "/api/edges", R"({"sourceId":")" + id + R"(","targetId":")" + target + R"("})");
  auto e = records::decode_json<TesEdge>(edge.answer.body);
  ASSERT_TRUE(e) << edge.output;
  ASSERT_EQ(curl_json(p, "PATCH", "/api/edges/" + e->id, R"({"label":"note","color":"#0000ff"})").answer.status, 200);
  // As with the node, one field is null and the other is left out. The edge's ends are not in the
  // body, and the update is accepted without them.
  auto edge_put =
      curl_json(p, "PUT", "/api/edges/" + e->id, R"({"id":")" + e->id + R"(","paramValues":[],"label":null})");
  EXPECT_EQ(edge_put.answer.status, 200) << edge_put.output;
  auto bare = records::decode_json<TesEdge>(edge_put.answer.body);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->label, std::nullopt);
  EXPECT_EQ(bare->color, std::nullopt);
  EXPECT_EQ(curl_json(p, "PUT", "/api/edges/nope", R"({"id":"nope"})").answer.body,
            R"({"error":"Edge 'nope' not found"})");

  // A read-only guest has none of them.
  ASSERT_TRUE(session::stop_host_session(*slot));
  host_ok("read-only");
  // The body id differs from the path's, which an editor would be told with 422. The 404 therefore
  // shows that the route itself is missing for this role.
  for (std::string path : {"/api/nodes/" + id, "/api/regions/" + r->id, "/api/edges/" + e->id})
    EXPECT_EQ(curl_json(p, "PUT", path, R"({"id":"x"})").answer.status, 404) << path;
}

TEST_F(SessionTest, BodiesUpTo64MiB) {
  host_ok();
  // A 3 MiB batch: too large for the local API, taken here.
  std::string batch = "[";
  // Each item is 1,025 bytes long, so the loop stops after 3,070 of them with 3,146,751 bytes,
  // just over 3 MiB.
  const std::string item = R"({"title":")" + std::string(1000, 'x') + R"(","x":0,"y":0},)";
  while (batch.size() < 3uz * 1024 * 1024) batch += item;
  // Turns the comma after the last item into the closing bracket, which makes the text valid JSON.
  batch.back() = ']';
  // curl reads the batch from a file because Linux does not accept a single command-line argument
  // of this length.
  write_file(dir / "batch.json", batch);
  EXPECT_EQ(http1(local->port(), {.method = "POST",
                                  .target = "/api/nodes/batch",
                                  .headers = {{"Content-Type", "application/json"}},
                                  .body = batch})
                .status,
            413);
  for (const char* protocol : kProtocols) {
    // --data-binary sends the file's bytes unchanged, where --data would drop line breaks.
    auto taken = curl(protocol, "POST", "/api/nodes/batch",
                      {"-H", "Content-Type: application/json", "--data-binary", "@" + (dir / "batch.json").string()});
    EXPECT_EQ(taken.answer.status, 201) << protocol;
  }

  // Uploads of exactly 64 MiB are stored; one byte more is refused and stores nothing (the limit
  // is the server's, the same for both protocols).
  const std::string id = create_node("N");
  const fs::path media = dir / "session-media";
  // The file has 67,108,865 bytes, one more than the limit.
  write_file(dir / "over.bin", std::string(64uz * 1024 * 1024 + 1, 'b'));
  auto over = curl("--http1.1", "POST", "/api/nodes/" + id + "/media/file?ext=bin",
                   {"--data-binary", "@" + (dir / "over.bin").string()});
  EXPECT_EQ(over.answer.status, 413);
  EXPECT_EQ(over.answer.body, "Failed to buffer the request body: length limit exceeded");
  // Not even the folder may exist: it appears with the first stored upload, so the refused one has
  // left nothing on disk.
  EXPECT_FALSE(fs::exists(media));
  // Cuts one byte off the same file, which brings it to exactly 67,108,864 bytes, the largest body
  // that is taken.
  fs::resize_file(dir / "over.bin", 64uz * 1024 * 1024);
  auto stored = curl("--http1.1", "POST", "/api/nodes/" + id + "/media/file?ext=bin",
                     {"--data-binary", "@" + (dir / "over.bin").string()});
  EXPECT_EQ(stored.answer.status, 201);
  // Iterating over a missing folder throws, so its existence is asserted before the loop.
  ASSERT_TRUE(fs::exists(media));
  for (const auto& file : fs::directory_iterator(media)) EXPECT_EQ(file.file_size(), 64uz * 1024 * 1024);
}

// A restore carries file paths chosen by the guest. It is accepted for files stored by this
// session and for records this session deleted, and refused for other local paths.
TEST_F(SessionTest, RestoredFileItemsStayInsideTheSession) {
  host_ok();
  // Reads the node through the host's local API, because guests have no such view of what is
  // stored. An undecodable answer gives an empty node, which then fails the comparisons.
  auto node = [&](const std::string& id) {
    auto a = http1(local->port(), {.target = "/api/nodes/" + id});
    EXPECT_EQ(a.status, 200) << a.body;
    return records::decode_json<TesNode>(a.body).value_or(TesNode{});
  };
  // Posts the record back as a guest, in the form in which it was read.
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
    // The host's own file item lies outside the session's folder, so it is written straight to the
    // database. The braces release the lock before the next requests reach the app.
    auto db = app->lock();
    ASSERT_TRUE(active_connection(*db).value()->exec(
        "INSERT INTO node_media (id, node_id, src, src_type) VALUES ('host-pic', '" + local_id +
        "', '/home/u/pic.png', 'file')"));
  }
  // Both records are copied while they still exist; these copies are what gets restored after the
  // deletions.
  const TesNode uploaded = node(up), hosted = node(local_id);
  // The loop below changes media[0], so the test must stop here if there is no item.
  ASSERT_EQ(uploaded.media.size(), 1u);

  const std::string refusal =
      R"({"error":"In a shared session, upload local files via POST /api/nodes/{id}/media/file."})";
  // The second path starts with the session's media folder but leaves it through "..", so
  // comparing the start of the text would not be enough.
  for (const std::string& src : {std::string("/etc/hostname"), (dir / "session-media/../api_config.json").string()}) {
    TesNode bad = uploaded;
    // Fresh ids keep the record from matching one that exists or that the session has deleted,
    // which leaves the path as the only thing to judge.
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
  // This item's path is outside the session's folder, yet it is taken because this session deleted
  // the record.
  EXPECT_EQ(restore(hosted).status, 200);
  EXPECT_EQ(node(local_id), hosted);
  // Deletes the node once more, so that the first session's record of it is what the next session
  // would have to know.
  ASSERT_EQ(curl("--http1.1", "DELETE", "/api/nodes/" + local_id).answer.status, 204);
  ASSERT_TRUE(session::stop_host_session(*slot));
  host_ok();
  // The same record that was restored above is now refused, since the deletion belonged to the
  // session that has ended.
  EXPECT_EQ(restore(hosted).status, 403);
}

// Holds three kinds of connection open at the stop: an idle one, an HTTP/1.1 event stream and an
// HTTP/2 event stream.
TEST_F(SessionTest, AStopEndsEveryConnectionTheSessionAccepted) {
  host_ok();
  auto kept = client();
  ASSERT_TRUE(kept->connected()) << kept->error();
  // A finished request proves that the server has accepted the connection, which then stays open
  // and idle.
  ASSERT_EQ(kept->http1(57400, {.target = "/api/ping", .headers = {{"Authorization", "Bearer tok"}}}).status, 200);
  auto stream = client();
  // Its head alone: the body is the endless stream.
  ASSERT_EQ(stream->send_raw("GET /api/events?token=tok HTTP/1.1\r\nHost: localhost\r\n\r\n", true).status, 200);
  // -N turns off curl's output buffering, and -v prints the answer's head in lines that start with
  // "< ".
  CurlProcess h2_stream({"--http2", "-N", "-v", "-H", "Authorization: Bearer tok", url("/api/events")});
  std::string line;
  while (h2_stream.read_line(line) && !line.starts_with("< HTTP/")) {}
  // HTTP/2 has no reason phrase, which is why the line ends with a blank after the status.
  EXPECT_EQ(line, "< HTTP/2 200 ");

  ASSERT_TRUE(session::stop_host_session(*slot));
  EXPECT_TRUE(kept->closed_within(std::chrono::seconds(10)));
  EXPECT_TRUE(stream->closed_within(std::chrono::seconds(10)));
  // Reads to the end of the output, which comes when curl exits, before its exit code is asked
  // for.
  while (h2_stream.read_line(line)) {}
  EXPECT_NE(h2_stream.wait(), 28);  // ended by the server, not by curl's own time limit
  // The listening port is closed too, so a new connection fails.
  EXPECT_FALSE(client()->connected());
}

// A pin matches in lower or upper case. Other spellings are not normalised, so the right
// fingerprint written with colons is refused like a wrong one.
TEST_F(SessionTest, TheFingerprintIsTheGuestsOnlyCheck) {
  host_ok();
  std::string upper = fingerprint, colons;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Puts a colon before each pair of digits but the first, so "ab12cd" becomes "ab:12:cd".
  for (std::size_t i = 0; i < fingerprint.size(); i += 2) colons += (i ? ":" : "") + fingerprint.substr(i, 2);
  std::string other = fingerprint;
  // Changes only the first digit, so the pin keeps its length and form and differs in value alone.
  other[0] = other[0] == '0' ? '1' : '0';
  for (const std::string& pin : {fingerprint, upper}) {
    TlsClient c(address, 57400, pinned_client_config(pin));
    EXPECT_TRUE(c.connected()) << pin << ": " << c.error();
  }
  for (const std::string& pin : {other, colons}) {
    TlsClient c(address, 57400, pinned_client_config(pin));
    EXPECT_FALSE(c.connected()) << pin;
    // The reason is checked as well, since a server that could not be reached would also leave the
    // client unconnected.
    EXPECT_NE(c.error().find("session cert fingerprint mismatch"), std::string::npos) << c.error();
  }
}

}  // namespace
}  // namespace tes::test
