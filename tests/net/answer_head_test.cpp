// The HTTP/1.x answer head written straight into a buffer is byte for byte the head of the
// general message writer, and is refused where only that writer frames the answer right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/beast/http.hpp>

#include "net/http1_head.hpp"
#include "net/http_message.hpp"

namespace tes::net {
namespace {

namespace http = boost::beast::http;

// The head as the general writer frames the answer.
std::string general_head(unsigned version, bool keep_alive, int status, const std::vector<Header>& headers,
                         const std::string& body) {
  http::response<http::string_body> msg;
  msg.version(version);
  // The number is passed as unsigned because codes such as 299 and 999, which the tests use, have
  // no name in the status enum.
  msg.result(static_cast<unsigned>(status));
  for (auto& h : headers) msg.insert(h.name, h.value);
  msg.body() = body;
  msg.keep_alive(keep_alive);
  // Sets the length field from the body, so it has to run once the body is in place.
  msg.prepare_payload();
  http::response_serializer<http::string_body> sr(msg);
  // Splitting makes the serializer hand out the header apart from the body, so the loop stops with
  // no body bytes in the result.
  sr.split(true);
  std::string out;
  boost::system::error_code ec;
  while (!ec && !sr.is_header_done()) {
    sr.next(ec, [&](boost::system::error_code&, const auto& buffers) {
      for (auto b : boost::beast::buffers_range_ref(buffers)) out.append(static_cast<const char*>(b.data()), b.size());
      // The serializer moves on only past what is consumed; without this the same buffers would
      // come back and the loop would never end.
      sr.consume(boost::beast::buffer_bytes(buffers));
    });
  }
  return out;
}

TEST(AnswerHead, MatchesTheGeneralWriter) {
  const std::vector<std::vector<Header>> field_sets = {
      {},
      {{"Content-Type", "application/json"}},
      {{"Allow", "GET,HEAD"}, {"x-odd", " \tpadded value\t "}, {"Empty", ""}},
      {{"Access-Control-Allow-Origin", "*"}, {"Cache-Control", "no-store"}, {"content-type", "text/plain"}},
  };
  const int statuses[] = {100, 101, 200, 201, 204, 299, 304, 400, 404, 405, 431, 500, 503, 599, 999};
  int compared = 0;
  for (unsigned version : {10u, 11u})
    for (bool keep_alive : {false, true})
      for (int status : statuses)
        for (const auto& fields : field_sets)
          for (const std::string body : {"", "{\"status\":\"ok\"}"}) {
            // An empty body with 204 or 304 is still written and compared; only a body with bytes
            // turns these into refusals.
            const bool refused = !body.empty() && (status == 204 || status == 304);
            // Starting with text shows two things at once: a written head is appended after it,
            // and a refusal leaves it untouched.
            std::string out = "kept";
            const bool written = detail::append_answer_head(out, version, keep_alive, status, fields, body.size());
            ASSERT_EQ(written, !refused) << status << " body " << body.size();
            if (refused) {
              EXPECT_EQ(out, "kept");
              continue;
            }
            EXPECT_EQ(out, "kept" + general_head(version, keep_alive, status, fields, body))
                << "HTTP/" << version << " keep-alive " << keep_alive << " status " << status;
            ++compared;
          }
  // The loops make 2 * 2 * 15 * 4 * 2 = 480 cases, of which 32 are refused, so 448 are compared.
  // The bound catches a change that skips many of them.
  EXPECT_GT(compared, 400);
}

TEST(AnswerHead, LeavesToTheGeneralWriterWhatItReframes) {
  const std::vector<std::vector<Header>> refused = {
      {{"Connection", "close"}},
      {{"content-length", "3"}},
      {{"Transfer-Encoding", "chunked"}},
      {{"Set-Cookie", "a=1"}, {"Vary", "Origin"}, {"set-cookie", "b=2"}},  // repeated names are regrouped
      {{"X-Long", std::string(70'000, 'v')}},
  };
  for (const auto& fields : refused) {
    std::string out;
    EXPECT_FALSE(detail::append_answer_head(out, 11, true, 200, fields, 0)) << fields.front().name;
    EXPECT_TRUE(out.empty());
  }
  std::string out;
  // 99 and 1000 lie just outside the range; its ends, 100 and 999, are accepted in the test above.
  for (int status : {-1, 0, 99, 1000}) EXPECT_FALSE(detail::append_answer_head(out, 11, true, status, {}, 0));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace tes::net
