/*
 * Checks what crosses a running bridge in both directions: method, target, headers and body on the
 * way up, status, headers and body on the way back. A test starts the bridge through the fixture,
 * sends requests to the local port it gets, and compares the client's answer or the requests that
 * the TLS host recorded. Where the host's answer matters, answer_with() sets it before the request
 * is sent, and it serves later requests until replaced. The host's record grows over a whole test,
 * so request counts include earlier requests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <semaphore>
#include <string>
#include <string_view>

#include "guest_bridge/bridge_fixture.hpp"
#include "guest_bridge/tls_test_host.hpp"
#include "net/http_message.hpp"
#include "support/event_stream_client.hpp"
#include "support/http_client.hpp"

namespace tes::test {
namespace {

using namespace std::chrono_literals;
using BridgeForwarding = BridgeFixture;

// Returns the first value under a name, compared without regard to case, and sets count to the
// number of matches. A null return goes with a count of 0. Despite the repeated header being
// possible, only the first value is returned, so callers check count too. The pointer leads into r
// and lasts no longer than r does.
const std::string* only_header(const HostRequest& r, std::string_view name, std::size_t& count) {
  count = 0;
  const std::string* first = nullptr;
  for (const auto& h : r.headers)
    if (net::iequals(h.name, name) && ++count == 1) first = &h.value;
  return first;
}

TEST_F(BridgeForwarding, OnlyTheFirstOfThreeRequestHeadersGoesUpAndTheTargetIsKept) {
  const std::uint16_t port = start_to_host();
  // The mixed case of the names and the second Accept are deliberate inputs: matching must ignore
  // case, and of the two Accept values only application/json may arrive. The escaped slash and the
  // bare b in the target would show any decoding or rewriting.
  auto got = http1(port, {.method = "POST",
                          .target = "/x?a=%2F&b",
                          .headers = {{"AUTHORIZATION", "Bearer T"},
                                      {"Accept", "application/json"},
                                      {"accept", "text/plain"},
                                      {"Content-Type", "application/json"},
                                      {"Cache-Control", "no-cache"},
                                      {"Origin", "tessarin://localhost"},
                                      {"Cookie", "a=b"},
                                      {"X-Other", "1"}},
                          .body = R"({"a":1})"});
  EXPECT_EQ(got.status, 200);
  http1(port, {.method = "POST", .target = "/api/nodes"});

  auto seen = host_.requests();
  // The checks below index both entries, so the test stops here if either request is absent.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/x?a=%2F&b");
  EXPECT_EQ(seen[0].body, R"({"a":1})");
  struct Expect {
    const char* name;
    const char* value;  // null: not forwarded
  } expected[] = {{"authorization", "Bearer T"},
                  {"accept", "application/json"},
                  {"content-type", "application/json"},
                  {"cache-control", nullptr},
                  {"origin", nullptr},
                  {"cookie", nullptr},
                  {"x-other", nullptr}};
  for (const auto& e : expected) {
    std::size_t count = 0;
    const std::string* value = only_header(seen[0], e.name, count);
    // For a header that must not go up, the count alone decides. For the others, a count of 1 also
    // rules out a duplicate.
    if (!e.value) {
      EXPECT_EQ(count, 0u) << e.name;
      continue;
    }
    EXPECT_EQ(count, 1u) << e.name;
    EXPECT_EQ(value ? *value : kNone, e.value) << e.name;
  }
  // An empty POST goes up without a body.
  EXPECT_EQ(seen[1].target, "/api/nodes");
  EXPECT_EQ(seen[1].body, "");
  // With neither header present, the request has no body framing at all, which differs from
  // announcing a length of 0.
  EXPECT_FALSE(seen[1].header("content-length"));
  EXPECT_FALSE(seen[1].header("transfer-encoding"));
}

// A host given by its numbers is dialled at once, one given by name is looked up first: both
// are reached.
TEST_F(BridgeForwarding, TheHostIsReachedByAddressAndByName) {
  for (const std::string& host : {host_.address(), "localhost:" + std::to_string(host_.port())}) {
    SCOPED_TRACE(host);
    // The host's record carries over from the first round, so the count is compared with its value
    // just before the request.
    const std::size_t before = host_.request_count();
    // The second round starts a bridge without stopping the first, so the port is taken anew each
    // time.
    const std::uint16_t port = start(host, host_.fingerprint());
    EXPECT_EQ(http1(port, {.target = "/api/ping"}).status, 200);
    EXPECT_EQ(host_.request_count(), before + 1);
  }
}

TEST_F(BridgeForwarding, TheHostsStatusComesBackWithOnlyItsTypeAndCaching) {
  const std::uint16_t port = start_to_host();
  // The cases cover the ways an answer can be framed and typed: with and without a content type,
  // with an extra header that must vanish, with no body at all, and with a body that only the
  // closing connection ends.
  struct Case {
    std::string host_answer;
    int status;
    const char* content_type;  // null: none
    const char* cache_control;
    std::string body;
  } cases[] = {
      {http_answer(401, "application/json", R"({"error":"Valid session token required."})"), 401, "application/json",
       nullptr, R"({"error":"Valid session token required."})"},
      {http_answer(200, "text/event-stream", "data: x\n\n", "Cache-Control: no-cache\r\nX-Other: 1\r\n"), 200,
       "text/event-stream", "no-cache", "data: x\n\n"},
      {http_answer(404, "", "gone"), 404, nullptr, nullptr, "gone"},
      {"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n", 204, nullptr, nullptr, ""},
      // Neither a length nor chunks: the body runs to the end of the connection.
      {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n" + std::string(200'000, 'p'), 200,
       "image/png", nullptr, std::string(200'000, 'p')},
  };
  for (const auto& c : cases) {
    // The handler refers to c, so it is set again in every round and used only while that case is
    // current.
    host_.answer_with([&](const HostRequest&, const SendBytes& send) { send(c.host_answer); });
    auto got = http1(port, {.target = "/api/graph"});
    EXPECT_EQ(got.status, c.status) << c.host_answer.substr(0, 40);
    EXPECT_EQ(got.body, c.body) << c.status;
    // A body ended by the closing connection must count as complete as well, since the host
    // announced no length that it could fall short of.
    EXPECT_TRUE(got.complete) << c.status;
    EXPECT_EQ(header_text(got, "content-type"), c.content_type ? c.content_type : kNone) << c.status;
    EXPECT_EQ(header_text(got, "cache-control"), c.cache_control ? c.cache_control : kNone) << c.status;
    EXPECT_EQ(header_text(got, "x-other"), kNone) << c.status;
    // The answers spelled out in full above have no such header, so for those the bridge itself
    // must add it.
    EXPECT_EQ(header_text(got, "access-control-allow-origin"), "*") << c.status;
    // The bridge's own framing only: chunks, or an empty answer.
    EXPECT_EQ(header_text(got, "content-length"), c.body.empty() ? header_text(got, "content-length") : kNone)
        << c.status;
  }
}

// Whatever the host sends, nothing the bridge serves runs as a page at the bridge's origin:
// the host's own policy, sniffing and attachment headers pass, and the bridge adds what is
// missing.
TEST_F(BridgeForwarding, WhatRunsAsAPageComesBackSandboxed) {
  const std::uint16_t port = start_to_host();
  // The policy and disposition are the values expected at the client. The third case shows that a
  // policy sent by the host is kept as it is, and the last that an image/png answer gets no
  // policy.
  struct Case {
    std::string extra;  // header lines of the host's answer
    const char* type;
    const char* policy;
    const char* disposition;
  } cases[] = {
      {"Content-Type: image/svg+xml\r\n", "image/svg+xml", "sandbox", nullptr},
      {"Content-Type: text/html; charset=utf-8\r\n", "text/html; charset=utf-8", "sandbox", nullptr},
      {"Content-Type: image/svg+xml\r\nContent-Security-Policy: sandbox; default-src 'none'\r\n"
       "X-Content-Type-Options: nosniff\r\nContent-Disposition: attachment\r\n",
       "image/svg+xml", "sandbox; default-src 'none'", "attachment"},
      {"Content-Type: image/png\r\n", "image/png", "(none)", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    host_.answer_with([&](const HostRequest&, const SendBytes& send) {
      // The length of 4 matches the body <a/>, so the answer is complete and only its headers
      // differ between cases.
      send("HTTP/1.1 200 OK\r\n" + c.extra + "Content-Length: 4\r\nConnection: close\r\n\r\n<a/>");
    });
    auto got = http1(port, {.target = "/api/media/m/file"});
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(header_text(got, "content-type"), c.type);
    // This is expected in every case, including image/png, and only one of the hosts' answers
    // sends it.
    EXPECT_EQ(header_text(got, "x-content-type-options"), "nosniff");
    EXPECT_EQ(header_text(got, "content-security-policy"), c.policy);
    EXPECT_EQ(header_text(got, "content-disposition"), c.disposition ? c.disposition : kNone);
  }
}

TEST_F(BridgeForwarding, AHostBodyCutShortReachesTheClientCutShort) {
  const std::uint16_t port = start_to_host();
  // The size appears again as the chunk length 9c40, which is 40000 in hexadecimal, so the two
  // must be changed together. The first answer promises 100000 bytes and delivers these; the
  // second delivers one full chunk but no closing zero chunk.
  const std::string part(40'000, 'p');
  const std::string cut_answers[] = {
      "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n" + part,
      "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n9c40\r\n" + part + "\r\n",
  };
  for (const auto& cut : cut_answers) {
    // The host drops the connection mid-body.
    host_.answer_with([&](const HostRequest&, const SendBytes& send) { send(cut); });
    // Each protocol marks the end of a body in its own way, so the cut has to be passed on in
    // both.
    for (auto via : {&test::http1, &test::http2}) {
      auto got = via(port, {.target = "/api/media/m/file"});
      EXPECT_EQ(got.status, 200) << cut.substr(0, 80);
      EXPECT_EQ(got.body.size(), part.size()) << cut.substr(0, 80);
      // The status 200 has already gone out by the time the body breaks off, so an unfinished body
      // is the only way left to tell the client.
      EXPECT_FALSE(got.complete) << cut.substr(0, 80);
    }
  }
}

TEST_F(BridgeForwarding, BodiesUpToTheLimitGoUpWhole) {
  const std::uint16_t port = start_to_host();
  std::string body;
  // This is 64 MiB, 64 * 1024 * 1024, the largest size accepted. The distinct first and last bytes
  // would reveal a shifted body or a lost end.
  body.resize(67'108'864, 'b');
  body.front() = '<';
  body.back() = '>';
  auto whole = http1(port, {.method = "POST", .target = "/api/media/m/file", .body = body});
  EXPECT_EQ(whole.status, 200);
  host_.with_requests([&](const std::deque<HostRequest>& seen) {
    // A failed ASSERT leaves only this lambda, not the test, but it does keep seen[0] from being
    // read when there is no entry.
    ASSERT_EQ(seen.size(), 1u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 64 MiB strings.
    EXPECT_TRUE(seen[0].body == body);
  });

  // One byte more is refused on its length, before the body is read.
  auto over =
      http1_raw(port, "POST /api/media/m/file HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 67108865\r\n\r\n<b");
  EXPECT_EQ(over.status, 400);
  EXPECT_EQ(over.body, "bridge: request body too large");
  ASSERT_TRUE(over.header("content-type"));
  EXPECT_EQ(*over.header("content-type"), "text/plain; charset=utf-8");
  // The count still stands at the one whole upload, so the refused request never reached the host.
  EXPECT_EQ(host_.request_count(), 1u);
}

TEST_F(BridgeForwarding, FailuresBeforeTheAnswerHeadAre502) {
  // The bridge starts even though the fingerprint is not the host's. The mismatch shows only when
  // a request makes it connect.
  const std::uint16_t pinned_elsewhere = start(host_.address(), std::string(64, '0'));
  auto mismatch = http1(pinned_elsewhere, {.target = "/api/ping"});
  EXPECT_EQ(mismatch.status, 502);
  EXPECT_EQ(mismatch.body, "bridge: session cert fingerprint mismatch");
  ASSERT_TRUE(mismatch.header("content-type"));
  EXPECT_EQ(*mismatch.header("content-type"), "text/plain; charset=utf-8");
  // The host has recorded nothing, so the request was not handed over to a host with the wrong
  // certificate.
  EXPECT_TRUE(host_.requests().empty());

  // The host hangs up without answering.
  const std::uint16_t port = start_to_host();
  // The handler returns without sending a byte, so the bridge has no status to pass on and must
  // make its own.
  host_.answer_with([](const HostRequest&, const SendBytes&) {});
  auto dropped = http1(port, {.target = "/api/ping"});
  EXPECT_EQ(dropped.status, 502);
  EXPECT_TRUE(dropped.body.starts_with("bridge: ")) << dropped.body;

  // Stopping the host comes after the cases that need it running. The bridge started above stays
  // up and answers for it.
  host_.stop();
  auto stopped = http1(port, {.target = "/api/ping"});
  EXPECT_EQ(stopped.status, 502);
  EXPECT_TRUE(stopped.body.starts_with("bridge: ")) << stopped.body;

  // The space makes the host name unusable, yet start() still has to return a port: the failure
  // belongs to the request, as a 502.
  const std::uint16_t bad_host = start("exa mple:57400", host_.fingerprint());
  auto unreadable = http1(bad_host, {.target = "/api/ping"});
  EXPECT_EQ(unreadable.status, 502);
  EXPECT_TRUE(unreadable.body.starts_with("bridge: ")) << unreadable.body;
}

TEST_F(BridgeForwarding, EachEventPassesBeforeTheNextIsMade) {
  // Starts at zero, so the host waits after each event until the client has read it. A bridge that
  // held events back to collect more would leave both sides waiting until their time limits.
  std::counting_semaphore<8> next_change(0);
  host_.answer_with([&](const HostRequest&, const SendBytes& send) {
    send(
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
        "Transfer-Encoding: chunked\r\n\r\n");
    for (int i = 1; i <= 3; ++i) {
      std::string event = "data: {\"kind\":\"node\",\"n\":" + std::to_string(i) + "}\n\n";
      char size[16];
      // A chunk opens with its size in hexadecimal: the first event is 29 bytes long, so its chunk
      // starts with 1d.
      std::snprintf(size, sizeof size, "%zx\r\n", event.size());
      // If the client is gone or does not confirm within 10 seconds, the handler leaves without
      // the closing chunk, and the stream ends unfinished.
      if (!send(size + event + "\r\n") || !next_change.try_acquire_for(10s)) return;
    }
    send("0\r\n\r\n");
  });
  const std::uint16_t port = start_to_host();
  auto stream =
      open_event_stream_http1(port, {.target = "/api/events?token=T", .headers = {{"Accept", "text/event-stream"}}});
  ASSERT_EQ(stream->answer().status, 200);
  ASSERT_TRUE(stream->answer().header("cache-control"));
  EXPECT_EQ(*stream->answer().header("cache-control"), "no-cache");
  std::string expected;
  for (int i = 1; i <= 3; ++i) {
    expected += "data: {\"kind\":\"node\",\"n\":" + std::to_string(i) + "}\n\n";
    // The expected text grows with each round, and the read returns everything received so far, so
    // a repeated or altered earlier event would show as well.
    EXPECT_EQ(stream->read_size(expected.size(), 10s), expected);
    // Only now may the host make the next event; releasing before the read would let a delayed
    // event pass unnoticed.
    next_change.release();
  }
  // The third release lets the host send its closing chunk, and this read waits for the end to
  // come through.
  stream->read_for(10s);
  EXPECT_TRUE(stream->ended());
  auto seen = host_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/api/events?token=T");
  ASSERT_TRUE(seen[0].header("accept"));
  EXPECT_EQ(*seen[0].header("accept"), "text/event-stream");
}

}  // namespace
}  // namespace tes::test
