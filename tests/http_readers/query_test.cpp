/*
 * Checks how the query part of a request target becomes a typed record, in three layers.
 * decode_query_pairs turns text into key and value pairs, read_query fills a record or reports an
 * error with an optional key, and extract_query adds the 400 status and the fixed opening words of
 * the answer. An absent query and an empty one are both legal input, and whether they pass depends
 * on the record having a required key. The last test follows a refusal on into a full HTTP
 * response.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "http_api/handler_frame.hpp"
#include "http_readers/query_reader.hpp"
#include "http_readers/query_records.hpp"
#include "net/http_message.hpp"

namespace {

using namespace tes;
using namespace tes::http_readers;

// Reduces a read to one comparable text: "read" on success, otherwise the status, a blank and the
// message. The query is optional so that a target without "?" can be tested too.
template <class Q>
std::string outcome_of(std::optional<std::string_view> query) {
  auto r = extract_query<Q>(query);
  if (r) return "read";
  return std::to_string(r.error().status) + " " + r.error().text;
}

// Returns the record, or a default one after marking the test as failed. EXPECT is needed here
// because ASSERT returns without a value and so works only in void functions.
template <class Q>
Q read_ok(std::string_view query) {
  auto r = read_query<Q>(query);
  EXPECT_TRUE(r) << query << " -> " << (r ? "" : r.error().display());
  return r ? *r : Q{};
}

TEST(QueryPairs, FormDecoding) {
  struct Case {
    const char* query;
    QueryPairs want;
  };
  // Empty pieces between "&" vanish, and only the first "=" splits, so "k=x=y" has the value
  // "x=y". A piece without "=" is a key with an empty value, and "=d" is an empty key. Splitting
  // comes before decoding, which is why %26 and %3D end up as data. An escape that is cut short or
  // not hexadecimal stays as written: "%zz%4a%4A" gives "%zzJJ".
  const Case cases[] = {
      {"", {}},
      {"&&", {}},
      {"&&sourceId=a&", {{"sourceId", "a"}}},
      {"a=1&b&c=&=d", {{"a", "1"}, {"b", ""}, {"c", ""}, {"", "d"}}},
      {"k=x=y", {{"k", "x=y"}}},
      // "+" is a blank before the escapes are decoded, so %2B stays a plus.
      {"tag=a+b&search=%41", {{"tag", "a b"}, {"search", "A"}}},
      {"tag=a%2Bb", {{"tag", "a+b"}}},
      {"tag=100%25", {{"tag", "100%"}}},
      {"tag=100%", {{"tag", "100%"}}},
      {"tag=%4", {{"tag", "%4"}}},
      {"tag=%zz%4a%4A", {{"tag", "%zzJJ"}}},
      {"delete%44b=true", {{"deleteDb", "true"}}},
      {"t=%26%3D", {{"t", "&="}}},
      {"t=%C3%A9", {{"t", "\xC3\xA9"}}},
      // Ill-formed UTF-8 reads as U+FFFD, never refused.
      {"t=%FF", {{"t", "\xEF\xBF\xBD"}}},
      {"t=a%C3", {{"t", "a\xEF\xBF\xBD"}}},
      {"%FF=1", {{"\xEF\xBF\xBD", "1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_query_pairs(c.query), c.want) << c.query;
}

TEST(QueryRecords, Rejections) {
  const std::string bad_bool =
      "400 Failed to deserialize query string: deleteDb: provided string was not `true` or `false`";
  struct Case {
    // A pointer to one instance of outcome_of, so that each row can name its record type while
    // sharing one table.
    std::string (*run)(std::optional<std::string_view>);
    std::optional<std::string_view> query;
    std::string want;
  };
  // Only the exact lower-case words count as booleans: 1, True, an empty value, a bare key and a
  // leading blank all fail alike. Repeats matter only for declared keys, so foo may come twice.
  // Keys are case-sensitive, hence "Key=x" leaves key missing.
  const Case cases[] = {
      {outcome_of<CloseTabQuery>, "deleteDb=1", bad_bool},
      {outcome_of<CloseTabQuery>, "deleteDb=True", bad_bool},
      {outcome_of<CloseTabQuery>, "deleteDb=", bad_bool},
      {outcome_of<CloseTabQuery>, "deleteDb", bad_bool},
      {outcome_of<CloseTabQuery>, "deleteDb=%20true", bad_bool},
      {outcome_of<CloseTabQuery>, "deleteDb=true&deleteDb=false",
       "400 Failed to deserialize query string: duplicate field `deleteDb`"},
      {outcome_of<CloseTabQuery>, "deleteDb=true", "read"},
      {outcome_of<CloseTabQuery>, std::nullopt, "read"},
      {outcome_of<AppSettingQuery>, std::nullopt, "400 Failed to deserialize query string: missing field `key`"},
      {outcome_of<AppSettingQuery>, "Key=x", "400 Failed to deserialize query string: missing field `key`"},
      {outcome_of<TraceQuery>, "from=a&from=b", "400 Failed to deserialize query string: duplicate field `from`"},
      {outcome_of<TraceQuery>, "direction=up", "400 Failed to deserialize query string: missing field `from`"},
      // The first failure wins: the bad boolean before the missing key.
      {outcome_of<MediaFileQuery>, "showOnCard=yes&showOnCard=no",
       "400 Failed to deserialize query string: showOnCard: provided string was not `true` or "
       "`false`"},
      {outcome_of<EdgeListQuery>, "foo=1&foo=2&SourceId=x", "read"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(c.query), c.want) << (c.query ? *c.query : "(no query)");
}

// Optional fields keep the difference between a key that is absent (no value) and one that is
// present but empty (an empty string).
TEST(QueryRecords, ReadValues) {
  EXPECT_EQ(read_ok<CloseTabQuery>("deleteDb=true").delete_db, true);
  // %44 is "D"; keys are decoded before they are matched with the fields.
  EXPECT_EQ(read_ok<CloseTabQuery>("delete%44b=false").delete_db, false);
  EXPECT_EQ(read_ok<CloseTabQuery>("").delete_db, std::nullopt);

  // An empty value satisfies a required key, since only its absence is an error.
  EXPECT_EQ(read_ok<AppSettingQuery>("key=").key, "");
  EXPECT_EQ(read_ok<AppSettingQuery>("key=snap_to_grid&key2=x").key, "snap_to_grid");

  EXPECT_EQ(read_ok<NodeListQuery>("tag=a+b&search=%41"), (NodeListQuery{std::nullopt, "a b", "A"}));
  EXPECT_EQ(read_ok<NodeListQuery>("externalId=&tag=a%2Bb"), (NodeListQuery{"", "a+b", std::nullopt}));
  // Both keys are undeclared, the second by its capital letter, so the record stays as it was by
  // default.
  EXPECT_EQ(read_ok<EdgeListQuery>("foo=1&foo=2&SourceId=x"), EdgeListQuery{});
  EXPECT_EQ(read_ok<EdgeListQuery>("&&sourceId=a&"), (EdgeListQuery{"a", std::nullopt, std::nullopt}));
  EXPECT_EQ(read_ok<EdgeListQuery>("targetId=%FF").target_id, "\xEF\xBF\xBD");

  // The order of the pairs need not follow the order of the fields.
  EXPECT_EQ(read_ok<TraceQuery>("direction=upstream&from=n%201"), (TraceQuery{"n 1", "upstream"}));
  EXPECT_EQ(read_ok<TraceQuery>("from=n1"), (TraceQuery{"n1", std::nullopt}));
  EXPECT_EQ(read_ok<NeighborsQuery>("direction=").direction, "");
  EXPECT_EQ(read_ok<NeighborsQuery>("").direction, std::nullopt);

  EXPECT_EQ(read_ok<MediaFileQuery>("label=Photo+1&mediaType=image&showOnCard=false&ext=.png"),
            (MediaFileQuery{"Photo 1", "image", false, ".png"}));
  EXPECT_EQ(read_ok<MediaFileQuery>("token=abc"), MediaFileQuery{});
}

TEST(QueryRecords, NamedReadersAndRequestTarget) {
  auto trace = decode_trace_query("from=x");
  ASSERT_TRUE(trace);
  EXPECT_EQ(trace->from, "x");
  auto missing = decode_app_setting_query("");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "missing field `key`");
  // A missing field leaves the error's key empty, so its text has no prefix. The bad boolean below
  // belongs to a key, and its text starts with that key.
  EXPECT_TRUE(missing.error().key.empty());
  auto bad = decode_media_file_query("showOnCard=1");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "showOnCard: provided string was not `true` or `false`");

  net::HttpRequest request;
  // The query begins after the first "?", and the later one is plain data. Splitting at the last
  // one would leave an empty query and no value for deleteDb.
  request.target = "/api/tabs/t1?deleteDb=true&x=%3F?";
  auto close = extract_query<CloseTabQuery>(request);
  ASSERT_TRUE(close);
  EXPECT_EQ(close->delete_db, true);
  // Without a "?" there is no query, which for this record means its required key is missing.
  request.target = "/api/settings/app";
  auto refused = extract_query<AppSettingQuery>(request);
  ASSERT_FALSE(refused);
  net::HttpResponse answer = http_api::rejection_answer(refused.error());
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, "Failed to deserialize query string: missing field `key`");
  EXPECT_EQ(*answer.header("content-type"), "text/plain; charset=utf-8");
}

}  // namespace
