/*
 * Feeds request bodies to extract_body and compares either the value read or the rejection's
 * status and text, including the exact line and column. The tests follow the order in which a
 * request is judged: content type, length, JSON syntax, then fit to the target type. A syntax
 * failure gives 400 and an unfit value 422, so the prefixes from malformed and unfit also assert
 * the status. The last test covers values under undeclared keys, which are dropped from the result
 * but still checked for form and depth.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "body_cases.hpp"
#include "http_api/handler_frame.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/region_tab_bodies.hpp"
#include "net/http_message.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/inputs/region_inputs.hpp"

namespace {

using namespace tes;
using namespace tes::http_readers;
using namespace tes::http_readers::testing;

// The type passes when its subtype is json or ends in +json, in any letter case and with blanks
// around it. Parameters must still be well formed: a bare trailing semicolon is accepted, but a
// name without a value, an unclosed quote or a byte outside ASCII turns the whole header down.
TEST(ContentType, OnlyJsonTypesPass) {
  struct Case {
    const char* value;
    bool json;
  };
  const Case cases[] = {
      {"application/json", true},
      {"APPLICATION/JSON; charset=utf-8", true},
      {"application/json;charset=\"utf-8\"", true},
      {"application/json ; charset=utf-8 ; q=1", true},
      {"application/merge-patch+json", true},
      {"application/vnd.api+JSON", true},
      {" application/json\t", true},
      {"application/json;", true},
      {"text/plain", false},
      {"text/json", false},
      {"application/jsonx", false},
      {"application/json-patch", false},
      {"application/+xml", false},
      {"application", false},
      {"application/", false},
      {"/json", false},
      {"", false},
      {"application/json charset=utf-8", false},
      {"application/json; charset", false},
      {"application/json; charset=", false},
      {"application/json; charset=\"utf-8", false},
      {"application/json\x01", false},
      {"application/json; name=\xC3\xA9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_json_content_type(c.value), c.json) << c.value;
}

// Several rows are wrong in two ways at once, and the expected text shows which check comes first.
// A text/plain body over the limit gives 415, not 413, and an empty JSON body gets past both
// checks and fails in the parser.
TEST(BodyFrame, ContentTypeIsTestedBeforeTheLimitAndTheBody) {
  const std::string refused_type = "415 Expected request with `Content-Type: application/json`";
  // One byte over the limit and also not JSON, so the 413 row proves that the length is tested
  // before parsing.
  const std::string big(kLocalApiBodyLimit + 1, 'x');
  struct Case {
    std::optional<std::string_view> type;
    std::string_view body;
    bool too_large;
    std::string want;
  };
  const Case cases[] = {
      {"text/plain", R"({"name":"A"})", false, refused_type},
      {std::nullopt, R"({"name":"A"})", false, refused_type},
      {"text/plain", big, false, refused_type},
      {"text/plain", "", true, refused_type},
      {"application/json", big, false, "413 Failed to buffer the request body: length limit exceeded"},
      // The transport stopped buffering: its start alone is not read.
      {"application/json", R"({"name":"A"})", true, "413 Failed to buffer the request body: length limit exceeded"},
      {"application/json", "", false, malformed("EOF while parsing a value at line 1 column 0")},
      {"APPLICATION/JSON; charset=utf-8", R"({"name":"A"})", false, "read"},
      {"application/merge-patch+json", R"({"name":"A"})", false, "read"},
  };
  for (const auto& c : cases) {
    auto r = extract_body<CreateTabBody>(BodyRequest{c.type, c.body, c.too_large}, kLocalApiBodyLimit);
    std::string got = r ? "read" : std::to_string(r.error().status) + " " + r.error().text;
    // The body is cut to 40 characters because the oversized rows would otherwise print over two
    // million.
    EXPECT_EQ(got, c.want) << (c.type ? *c.type : "(none)") << " " << c.body.substr(0, 40);
  }
}

// A body of exactly the limit is read; one byte more is refused, on either server.
TEST(BodyFrame, LimitItselfIsAccepted) {
  for (std::size_t limit : {kLocalApiBodyLimit, kSessionBodyLimit}) {
    std::string body = R"({"name":"A")";
    // Blanks before the closing brace keep the JSON valid at any length. The opening text is 11
    // bytes, so the smaller limit takes 2097152 - 11 - 1 = 2097140 blanks, and the brace makes up
    // the last byte.
    body += std::string(limit - body.size() - 1, ' ');
    body += '}';
    ASSERT_EQ(body.size(), limit);
    auto read = extract_body<CreateTabBody>(json_body(body), limit);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(read->name, "A");
    // A blank after the opening brace leaves the JSON valid, so the length is the one thing that
    // can cause the refusal.
    body.insert(body.begin() + 1, ' ');
    auto refused = extract_body<CreateTabBody>(json_body(body), limit);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (Rejection{413, std::string(kTooLargeText)}));
  }
  EXPECT_EQ(kLocalApiBodyLimit, 2'097'152u);
  EXPECT_EQ(kSessionBodyLimit, 67'108'864u);
}

TEST(BodyFrame, RequestFieldsAndPlainTextAnswer) {
  net::HttpRequest request;
  // Two headers whose names differ only in case: the first one decides, so the body is read as
  // JSON.
  request.headers = {{"content-type", "application/json"}, {"Content-Type", "text/plain"}};
  request.body = R"(["P", "00000000-0000-0000-0000-000000000005"])";
  auto read = extract_body<CreateTabBody>(request, kLocalApiBodyLimit);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->preset_id, "00000000-0000-0000-0000-000000000005");

  // Replacing the list also drops the JSON header; the body stays as it was, so the refusal comes
  // from the type alone.
  request.headers = {{"Content-Type", "text/plain"}};
  auto refused = extract_body<CreateTabBody>(request, kLocalApiBodyLimit);
  ASSERT_FALSE(refused);
  net::HttpResponse answer = http_api::rejection_answer(refused.error());
  EXPECT_EQ(answer.status, 415);
  EXPECT_EQ(answer.body, kNotJsonText);
  // A fatal assertion, since the next line dereferences the pointer.
  ASSERT_NE(answer.header("content-type"), nullptr);
  EXPECT_EQ(*answer.header("content-type"), "text/plain; charset=utf-8");

  EXPECT_EQ(unreadable_body("connection reset"),
            (Rejection{400, "Failed to buffer the request body: connection reset"}));
}

// The rejections of the body entry, their status by class, the path in front.
TEST(BodyFrame, ParseRejections) {
  struct Case {
    std::string body;
    std::string want;
  };
  // Columns count bytes from 1 and start again on each line: the two accented letters take four
  // bytes, which puts the end of true at column 30. A syntax error after a key carries that key as
  // its path, even when the value was complete. In array form too few elements is a 422, while one
  // too many is a 400, reported as trailing characters.
  const Case tab_cases[] = {
      {R"({"name": 5})", unfit("name: invalid type: integer `5`, expected a string at line 1 column 10")},
      {R"({"name":"A"} x)", malformed("trailing characters at line 1 column 14")},
      {"{\"name\":\"A\"} \n\t\r\n ", "read"},
      {"\xEF\xBB\xBF{}", malformed("expected value at line 1 column 1")},
      {"null", unfit("invalid type: null, expected struct CreateTabBody at line 1 column 4")},
      {R"("tab")", unfit("invalid type: string \"tab\", expected struct CreateTabBody at line 1 column 5")},
      {"7", unfit("invalid type: integer `7`, expected struct CreateTabBody at line 1 column 1")},
      {R"(["Project", null])", "read"},
      {R"(["Project"])", unfit("invalid length 1, expected struct CreateTabBody with 2 elements at line 1 column 11")},
      {R"(["Project", null, 1])", malformed("trailing characters at line 1 column 19")},
      {R"(["Project", null,])", malformed("trailing comma at line 1 column 18")},
      {R"(["Project", null)", malformed("EOF while parsing a list at line 1 column 16")},
      {"{\"name\":\n  \"A\",\n  \"presetId\": 1}",
       unfit("presetId: invalid type: integer `1`, expected a string at line 3 column 15")},
      {"{\"name\":\"\xC3\xA9\xC3\xA9\",\"presetId\":true}",
       unfit("presetId: invalid type: boolean `true`, expected a string at line 1 column 30")},
      {R"({"name":"A",})", malformed("name: trailing comma at line 1 column 13")},
      {R"({"name" "A"})", malformed("name: expected `:` at line 1 column 9")},
      {R"({,})", malformed("key must be a string at line 1 column 2")},
      {R"({"name":"A")", malformed("name: EOF while parsing an object at line 1 column 11")},
      {R"({"extra":[1,{"a":[}]})", malformed("extra: expected value at line 1 column 19")},
  };
  for (const auto& c : tab_cases) EXPECT_EQ(outcome_of<CreateTabBody>(c.body), c.want) << c.body;

  // The path names the list index, then a key for an object or a second index for an array, as in
  // [1].x and [0][1]. A missing key is reported at the closing brace of its own element.
  const Case list_cases[] = {
      {R"([{"id":"a","x":1,"y":2},{"id":"b","x":true,"y":2}])",
       unfit("[1].x: invalid type: boolean `true`, expected f64 at line 1 column 42")},
      {R"([{"x":1}])", unfit("[0]: missing field `id` at line 1 column 8")},
      {R"([{"id":"a","x":1,"y":2} {"id":"b","x":1,"y":2}])", malformed("expected `,` or `]` at line 1 column 25")},
      {R"({"id":"a","x":1,"y":2})", unfit("invalid type: map, expected a sequence at line 1 column 0")},
      {"[]", "read"},
      {R"([["a", 10.5]])",
       unfit("[0]: invalid length 2, expected struct PositionUpdate with 3 elements at line 1 column 12")},
      {R"([["a", 10.5, 20, 30]])", malformed("[0]: trailing characters at line 1 column 18")},
      {R"([["a", 10.5, 20,]])", malformed("[0]: trailing comma at line 1 column 17")},
      {R"([["a", "b", 20]])", unfit("[0][1]: invalid type: string \"b\", expected f64 at line 1 column 10")},
      // Three elements are a list of three, not one record.
      {R"(["a", 10.5, 20])",
       unfit("[0]: invalid type: string \"a\", expected struct PositionUpdate at line 1 column 4")},
  };
  for (const auto& c : list_cases) EXPECT_EQ(outcome_of<std::vector<PositionUpdate>>(c.body), c.want) << c.body;

  // A repeated key is refused as soon as its name has been read: column 42 is the closing quote of
  // the second key, before its value.
  EXPECT_EQ(outcome_of<SetAppSettingBody>(R"({"key":"snap_to_grid","value":"true","key":"x"})"),
            unfit("duplicate field `key` at line 1 column 42"));
  EXPECT_EQ(outcome_of<CreateRegionInput>(R"({"title":"A","x":1,"y":2,"width":3})"),
            unfit("missing field `height` at line 1 column 35"));
  // Three different failures of one number: a negative integer is an invalid value, a fraction is
  // an invalid type, and 1e400, too large for a double, is already a syntax error with status 400.
  EXPECT_EQ(outcome_of<SemanticQuery>(R"({"query":"x","limit":-1})"),
            unfit("limit: invalid value: integer `-1`, expected usize at line 1 column 23"));
  EXPECT_EQ(outcome_of<SemanticQuery>(R"({"query":"x","limit":2.5})"),
            unfit("limit: invalid type: floating point `2.5`, expected usize at line 1 column 24"));
  EXPECT_EQ(outcome_of<SemanticQuery>(R"({"query":"x","limit":1e400})"),
            malformed("limit: number out of range at line 1 column 26"));
}

TEST(BodyFrame, ArrayFormReadsLikeTheObject) {
  // Both forms may stand in one list. The array goes by position (id, x, y), the object by name in
  // any order, and whole numbers are read into the double fields.
  auto list = read_ok<std::vector<PositionUpdate>>(R"([["a", 10.5, 20], {"y": -1, "id": "b", "x": 0}])");
  EXPECT_EQ(list, (std::vector<PositionUpdate>{{"a", 10.5, 20.0}, {"b", 0, -1}}));
}

// Undeclared keys are skipped, but their levels count against the nesting budget like those
// of read values (the body's own brace is one), with the same error; they must be well-formed.
TEST(BodyFrame, SkippedValuesAreCharged) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // 126 arrays and the body's brace make exactly 127 open levels. The second value passes because
  // closed levels are given back, and a repeated undeclared key is no duplicate error.
  EXPECT_EQ(outcome_of<CreateTabBody>(R"({"deep":)" + nested(126) + R"(,"deep":)" + nested(3) + "}"), "read");
  // Path of the innermost array reached: one [0] for each array already open around it.
  auto zeros = [](std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "[0]";
    return out;
  };
  struct Case {
    const char* name;
    std::string body;
    // An empty outcome marks the row that is read as a list of PositionUpdate instead of a
    // CreateTabBody.
    std::string outcome;
  } cases[] = {
      {"arrays one level too deep", R"({"deep":)" + nested(127) + "}",
       malformed("deep" + zeros(126) + ": recursion limit exceeded at line 1 column 135")},
      {"a million levels", R"({"deep":)" + nested(1'000'000) + "}",
       malformed("deep" + zeros(126) + ": recursion limit exceeded at line 1 column 135")},
      {"after a first element, under keys", R"({"name":"A","x":[1,{"k":{"j":)" + nested(124) + "}}]}",
       malformed("x[1].k.j" + zeros(123) + ": recursion limit exceeded at line 1 column 153")},
      {"objects",
       R"({"deep":)" +
           [] {
             // Each level adds the five bytes of an opening brace, key and colon, so the 127th
             // brace is at column 8 + 126 * 5 + 1 = 639.
             std::string out;
             for (int i = 0; i < 127; ++i) out += R"({"a":)";
             return out + "1" + std::string(127, '}');
           }() +
           "}",
       malformed("deep" +
                 [] {
                   std::string out;
                   for (int i = 0; i < 126; ++i) out += ".a";
                   return out;
                 }() +
                 ": recursion limit exceeded at line 1 column 639")},
      {"a list's element", R"([{"id":"a","x":1,"y":2,"deep":)" + nested(126) + "}]", ""},
      {"unclosed, within the budget", R"({"deep":)" + std::string(100, '[') + "}",
       malformed("deep: expected value at line 1 column 109")},
  };
  for (auto& c : cases) {
    // The name identifies a failing row, because the bodies run up to two million characters and
    // are not printed.
    SCOPED_TRACE(c.name);
    if (c.outcome.empty()) {
      // The list's own bracket is one more level: the element's key can open one less.
      EXPECT_EQ(outcome_of<std::vector<PositionUpdate>>(c.body),
                malformed("[0].deep" + zeros(125) + ": recursion limit exceeded at line 1 column 156"));
    } else {
      EXPECT_EQ(outcome_of<CreateTabBody>(c.body), c.outcome);
    }
  }
  // None of these arrays is closed, yet the depth error wins: reading stops at the 127th bracket,
  // column 8 + 127 = 135, before the wrong brace is reached.
  EXPECT_EQ(outcome_of<CreateTabBody>(R"({"deep":)" + std::string(1000, '[') + "}"),
            malformed("deep" + zeros(126) + ": recursion limit exceeded at line 1 column 135"));
}

}  // namespace
