/*
 * Checks how a record's field table drives reading and writing. Text goes through read_document,
 * which gives the record or an error with path, position and class, or through decode_json, which
 * gives message and position as plain text; a parsed value tree goes through from_value, whose
 * errors are bare messages. The writers turn records back into compact text, indented text or
 * value trees. The order of fields in a table matters throughout: it sets the positions in the
 * array form, the missing key that is named first and the key order of written text. Sample
 * carries the cases on kinds and presence rules, and the smaller records show typical request
 * bodies and command arguments.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/write.hpp"
#include "records/field_table.hpp"

namespace {

using tes::json::ErrorClass;
using tes::json::Object;
using tes::json::ReadError;
using tes::json::Value;
using tes::records::Table;
using tes::records::Usize;

// The small record that is nested in Sample, both in a list and as an optional field. The
// defaulted comparison lets whole lists of points be compared.
struct Point {
  double x = 0;
  double y = 0;
  static const Table<Point>& table();
  friend bool operator==(const Point&, const Point&) = default;
};
// Defines the table() declared in the struct, with R standing for the record type. x before y
// means that [3.5, -4] reads as x 3.5 and y -4.
TES_RECORD_TABLE(Point, req("x", &R::x), req("y", &R::y));

// Passed to the table as a function. The member itself starts out empty, so "standard" in a result
// shows that the table supplied it.
std::string default_kind() { return "standard"; }

// One field of every kind and presence rule.
struct Sample {
  // The numbers beside the members are their positions in the array form. They have to agree with
  // the order in the table, because the array tests count on them.
  std::string id;                    // 0
  double x = 0;                      // 1
  std::int64_t z = 0;                // 2
  std::uint32_t version = 0;         // 3
  std::uint64_t order = 0;           // 4
  bool flag = false;                 // 5
  std::optional<std::string> label;  // 6 optional
  std::optional<Usize> limit;        // 7 optional
  std::vector<std::string> tags;     // 8 defaulted: empty
  std::vector<Point> points;         // 9 required list of records
  std::string kind;                  // 10 defaulted: default_kind()
  // Starts as false although the table's default is true, so a missing key that ends up true
  // proves that the table's default was applied.
  bool shown = false;                // 11 defaulted: true
  std::optional<Value> data;         // 12 optional, defaulted to none
  std::optional<Point> origin;       // 13 optional, defaulted to none
  std::optional<double> width;       // 14 optional, defaulted to none
  static const Table<Sample>& table();
  friend bool operator==(const Sample&, const Sample&) = default;
};
// The four rules differ in what may be left out. req must be present; def falls back to its
// default but refuses null; opt takes null or a missing key, yet in the array form still needs its
// place filled; opt_def takes null and may also be missing at the end of an array.
TES_RECORD_TABLE(Sample, req("id", &R::id), req("x", &R::x), req("z", &R::z), req("version", &R::version),
                 req("order", &R::order), req("flag", &R::flag), opt("label", &R::label), opt("limit", &R::limit),
                 def("tags", &R::tags), req("points", &R::points), def("kind", &R::kind, default_kind),
                 def("shown", &R::shown, true), opt_def("data", &R::data), opt_def("origin", &R::origin),
                 opt_def("width", &R::width));

using Result = std::expected<Sample, ReadError>;
Result read_sample(std::string_view text) { return tes::records::read_document<Sample>(text); }

// The shortest complete object: required keys only.
const char* kMinimal = R"({"id":"a","x":1,"z":-2,"version":3,"order":4,"flag":true,"points":[]})";

// The record that kMinimal must produce. kind and shown are set by hand because the member
// initializers differ from the defaults in the table.
Sample minimal_sample() {
  Sample s;
  s.id = "a";
  s.x = 1;
  s.z = -2;
  s.version = 3;
  s.order = 4;
  s.flag = true;
  s.kind = "standard";
  s.shown = true;
  return s;
}

// Gives a fixed marker on success, so input that is wrongly accepted shows up as a plain text
// mismatch.
std::string error_of(std::string_view text) {
  auto r = read_sample(text);
  return r ? "(read)" : r.error().display();
}

TEST(FieldTableRead, ObjectFormFillsDefaultsForMissingKeys) {
  auto r = read_sample(kMinimal);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, minimal_sample());
}

TEST(FieldTableRead, ObjectFormReadsEveryKind) {
  // The keys come in reverse order of declaration to show that order does not matter in an object.
  // "Id" differs from "id" in case and is skipped like "extra", and a point may be written as an
  // object or as an array.
  auto r = read_sample(R"({
    "width": 2.5, "origin": [1, 2], "data": {"b": [1, {"d": null, "c": true}], "a": 1, "b": "last"},
    "shown": false, "kind": "note", "points": [{"y": 2, "x": 1}, [3.5, -4]], "tags": ["t1", ""],
    "limit": 10, "label": "L\u00e9", "flag": false, "order": 18446744073709551615,
    "version": 4294967295, "z": -9223372036854775808, "x": 7, "id": "n\"1", "Id": 5, "extra": {}
  })");
  ASSERT_TRUE(r) << r.error().display();
  Sample want;
  want.id = "n\"1";
  want.x = 7.0;
  // The integers sit at the limits of their types: the smallest signed 64-bit value and the
  // largest unsigned 32-bit and 64-bit values must arrive unchanged.
  want.z = INT64_MIN;
  want.version = UINT32_MAX;
  want.order = UINT64_MAX;
  want.flag = false;
  want.label = "L\xC3\xA9";
  want.limit = Usize{10};
  want.tags = {"t1", ""};
  want.points = {{1, 2}, {3.5, -4}};
  want.kind = "note";
  want.shown = false;
  // Inside a free-form value a repeated key is accepted and the last one wins, so "b" is "last"
  // and its earlier array is gone. A repeated key of the record itself is refused instead.
  want.data = Value(Object{{"a", 1}, {"b", "last"}});
  want.origin = Point{1, 2};
  want.width = 2.5;
  EXPECT_EQ(*r, want);
}

TEST(FieldTableRead, NullGivesNoneOnlyWhereAValueMayBeMissing) {
  auto r = read_sample(R"({"id":"a","x":1,"z":-2,"version":3,"order":4,"flag":true,"points":[],)"
                       R"("label":null,"limit":null,"data":null,"origin":null,"width":null})");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, minimal_sample());

  // A defaulted field may be missing but not null. The column is that of the last letter of null:
  // in {"tags":null} the value fills columns 9 to 12.
  EXPECT_EQ(error_of(R"({"tags":null})"), "tags: invalid type: null, expected a sequence at line 1 column 12");
  EXPECT_EQ(error_of(R"({"kind":null})"), "kind: invalid type: null, expected a string at line 1 column 12");
  EXPECT_EQ(error_of(R"({"id":null})"), "id: invalid type: null, expected a string at line 1 column 10");
}

// Failures in the object form: texts, paths and positions.
TEST(FieldTableRead, ObjectFormErrors) {
  struct Case {
    std::string text;
    const char* display;
    ErrorClass cls;
  };
  // Columns count from 1. A scalar of the wrong kind is reported at its last character, so in
  // {"x":"1"} column 8 is the closing quote. A container of the wrong kind is reported before its
  // bracket is consumed, so in {"points":{}} column 10 is the colon.
  const Case cases[] = {
      // The first missing required key in declaration order, just behind the "}".
      {R"({"flag":true})", "missing field `id` at line 1 column 13", ErrorClass::Data},
      {R"({"id":"a","x":1,"z":-2,"version":3,"order":4,"flag":true})", "missing field `points` at line 1 column 57",
       ErrorClass::Data},
      // An error met during the scan wins over a missing key.
      {R"({"x":"1"})", "x: invalid type: string \"1\", expected f64 at line 1 column 8", ErrorClass::Data},
      {R"({"z":1.0})", "z: invalid type: floating point `1.0`, expected i64 at line 1 column 8", ErrorClass::Data},
      {R"({"version":-1})", "version: invalid value: integer `-1`, expected u32 at line 1 column 13", ErrorClass::Data},
      {R"({"limit":-1})", "limit: invalid value: integer `-1`, expected usize at line 1 column 11", ErrorClass::Data},
      {R"({"limit":2.5})", "limit: invalid type: floating point `2.5`, expected usize at line 1 column 12",
       ErrorClass::Data},
      {R"({"flag":"true"})", "flag: invalid type: string \"true\", expected a boolean at line 1 column 14",
       ErrorClass::Data},
      // Nested records and lists extend the path.
      {R"({"points":[{"x":1,"y":2},{"x":true}]})",
       "points[1].x: invalid type: boolean `true`, expected f64 at line 1 column 34", ErrorClass::Data},
      {R"({"points":[{"x":1}]})", "points[0]: missing field `y` at line 1 column 18", ErrorClass::Data},
      {R"({"points":[[1]]})", "points[0]: invalid length 1, expected struct Point with 2 elements at line 1 column 14",
       ErrorClass::Data},
      {R"({"points":["p"]})", "points[0]: invalid type: string \"p\", expected struct Point at line 1 column 14",
       ErrorClass::Data},
      {R"({"points":{}})", "points: invalid type: map, expected a sequence at line 1 column 10", ErrorClass::Data},
      {R"({"origin":[1,2,3]})", "origin: trailing characters at line 1 column 16", ErrorClass::Syntax},
      {R"({"tags":["a" "b"]})", "tags: expected `,` or `]` at line 1 column 14", ErrorClass::Syntax},
      // A missing colon is a failure of that key's value; the search for the next key
      // names the last key read.
      {R"({"id" "a"})", "id: expected `:` at line 1 column 7", ErrorClass::Syntax},
      {R"({"id":"a",})", "id: trailing comma at line 1 column 11", ErrorClass::Syntax},
      {R"({"id":"a" "x":1})", "id: expected `,` or `}` at line 1 column 11", ErrorClass::Syntax},
      {R"({5:1})", "key must be a string at line 1 column 2", ErrorClass::Syntax},
      {R"({"points":[{,}]})", "points[0].?: key must be a string at line 1 column 13", ErrorClass::Syntax},
      {R"({"data":[1,]})", "data: trailing comma at line 1 column 12", ErrorClass::Syntax},
      {R"({"data":[1,}]})", "data[1]: expected value at line 1 column 12", ErrorClass::Syntax},
      {R"({"data":{"a":[1,]}})", "data.a: trailing comma at line 1 column 17", ErrorClass::Syntax},
      // Top-level kinds other than a record.
      {"null", "invalid type: null, expected struct Sample at line 1 column 4", ErrorClass::Data},
      {"\"abc\"", "invalid type: string \"abc\", expected struct Sample at line 1 column 5", ErrorClass::Data},
      {" x", "expected value at line 1 column 2", ErrorClass::Syntax},
      {std::string(kMinimal) + " x", "trailing characters at line 1 column 71", ErrorClass::Syntax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_sample(c.text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.display);
    // The class is checked apart from the text because it does not follow from it: a third element
    // for a Point counts as a syntax error although [1,2,3] is well-formed JSON, while an array
    // that is too short is a data error.
    EXPECT_EQ(r.error().error_class, c.cls);
  }
}

TEST(FieldTableRead, DuplicateKeyRefusedBeforeItsValue) {
  // Also after a first null, and before the second value is looked at.
  EXPECT_EQ(error_of(R"({"label":null,"label":"x"})"), "duplicate field `label` at line 1 column 21");
  // The column is the one just before the colon: the second key ends at 15 and two blanks bring it
  // to 17. The unreadable value behind the colon is not reached.
  EXPECT_EQ(error_of(R"({"id":"a", "id"  :@@@)"), "duplicate field `id` at line 1 column 17");
  EXPECT_EQ(error_of(R"({"points":[{"x":1,"x":2}]})"), "points[0]: duplicate field `x` at line 1 column 21");
  // Keys match after decoding escapes, byte for byte.
  EXPECT_EQ(error_of(R"({"id":"a","\u0069d":"b"})"), "duplicate field `id` at line 1 column 19");
  // Undeclared keys may repeat.
  std::string text(kMinimal);
  // Position 1 is just behind the opening brace, so the extra members come before the declared
  // ones.
  text.insert(1, R"("zz":1,"zz":[2],)");
  EXPECT_TRUE(read_sample(text));
}

TEST(FieldTableRead, UnknownKeysAreSkippedWhateverTheirNesting) {
  std::string text(kMinimal);
  // A thousand levels are far beyond the nesting budget for declared values, so this reads only if
  // skipped values are not counted against it.
  text.insert(1, "\"deep\":" + std::string(1000, '[') + std::string(1000, ']') + ",");
  auto r = read_sample(text);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, minimal_sample());

  std::string huge(kMinimal);
  // At half a million levels, a skip that called itself once per level would need as many stack
  // frames, so the skipping must not depend on recursion.
  huge.insert(1, "\"deep\":" + std::string(500'000, '[') + std::string(500'000, ']') + ",");
  EXPECT_TRUE(read_sample(huge));

  // Still well-formed JSON only.
  EXPECT_EQ(error_of(R"({"foo":[1, 2}})"), "foo: expected `,` or `]` at line 1 column 13");
  // The nested value is skipped completely, so the error is the ordinary missing key at the
  // closing brace in column 19.
  EXPECT_EQ(error_of(R"({"foo":{"a":[1,2]}})"), "missing field `id` at line 1 column 19");
}

// The body's own object counts: 127 open levels are read, the 128th is refused.
TEST(FieldTableRead, NestingBudgetCountsTheRecordsOwnObject) {
  // Inserts the member before the closing brace of the minimal object, with the given number of
  // arrays inside one another.
  auto with_data = [](std::size_t arrays) {
    std::string text(kMinimal);
    text.insert(text.size() - 1, ",\"data\":" + std::string(arrays, '[') + std::string(arrays, ']'));
    return text;
  };
  // The object is level 1, so 126 arrays reach level 127 and one more would open the 128th.
  auto ok = read_sample(with_data(126));
  ASSERT_TRUE(ok) << ok.error().display();
  auto refused = read_sample(with_data(127));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "recursion limit exceeded");
  EXPECT_EQ(refused.error().error_class, ErrorClass::Syntax);
  // The refusal stands at the bracket that goes too deep: 68 characters of the minimal object
  // before its brace, 8 for the comma and key, then the 127th bracket, which gives column 203.
  EXPECT_EQ(refused.error().column, std::string(kMinimal).size() - 1 + 8 + 127);

  // The array form's bracket counts the same.
  auto array_form = [](std::size_t arrays) {
    // Twelve elements come first, so the nested arrays land at position 12, which is `data`. A
    // shift in the field order would send them to another field.
    return R"(["a", 1, -2, 3, 4, true, null, null, [], [], "k", true, )" + std::string(arrays, '[') +
           std::string(arrays, ']') + "]";
  };
  EXPECT_TRUE(read_sample(array_form(126)));
  EXPECT_EQ(read_sample(array_form(127)).error().message, "recursion limit exceeded");

  // The same through a list of records: body, list, record and 124 arrays make 127.
  auto in_list = [](std::size_t arrays) {
    std::string rec(kMinimal);
    rec.insert(rec.size() - 1, ",\"data\":" + std::string(arrays, '[') + std::string(arrays, ']'));
    return "[" + rec + "]";
  };
  // The outer list and the record take two levels, which leaves 125 arrays up to the limit of 127;
  // the 126th is refused.
  EXPECT_TRUE(tes::records::read_document<std::vector<Sample>>(in_list(125)));
  auto deep = tes::records::read_document<std::vector<Sample>>(in_list(126));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "recursion limit exceeded");
  // The failing value records its own path, down to the innermost array.
  std::string path = "[0].data";
  // The refused array is the 126th, so it lies inside 125 others, and each of those adds one index
  // to the path.
  for (int i = 0; i < 125; ++i) path += "[0]";
  EXPECT_EQ(tes::json::display_path(deep.error().path), path);
}

TEST(FieldTableRead, ArrayForm) {
  // Fills the eight positions from id to limit and leaves the bracket open, so each case can go on
  // from `tags`. It is 35 characters long, which the expected columns build on.
  const std::string head = R"(["a", 1, -2, 3, 4, true, null, null)";
  // Short: ends after the last required element; the rest take their defaults.
  auto shortest = read_sample(head + R"(, [], []])");
  // Ten elements are enough: `points` at position 9 is the last one without a default, and kind,
  // shown and the three trailing optionals are filled in from the table.
  ASSERT_TRUE(shortest) << shortest.error().display();
  EXPECT_EQ(*shortest, minimal_sample());

  // Full.
  auto full = read_sample(head + R"(, ["t"], [{"x":1,"y":2}], "k", false, {"z":1}, [5,6], 9])");
  ASSERT_TRUE(full) << full.error().display();
  EXPECT_EQ(full->tags, std::vector<std::string>{"t"});
  EXPECT_EQ(full->points, (std::vector<Point>{{1, 2}}));
  EXPECT_EQ(full->kind, "k");
  EXPECT_FALSE(full->shown);
  EXPECT_EQ(full->data, Value(Object{{"z", 1}}));
  EXPECT_EQ(full->origin, (Point{5, 6}));
  EXPECT_EQ(full->width, 9.0);

  // Too short: the position named skips the defaulted `tags` before `points`.
  EXPECT_EQ(error_of(head + "]"), "invalid length 9, expected struct Sample with 15 elements at line 1 column 36");
  // The empty `tags` list is present here, so 9 is also the real number of elements. The column
  // moves from 36 to 40 because of the four added characters.
  EXPECT_EQ(error_of(head + ", []]"), "invalid length 9, expected struct Sample with 15 elements at line 1 column 40");
  // An optional element still needs its null.
  EXPECT_EQ(error_of(R"(["a", 1, -2, 3, 4, true, null])"),
            "invalid length 7, expected struct Sample with 15 elements at line 1 column 30");
  EXPECT_EQ(error_of("[]"), "invalid length 0, expected struct Sample with 15 elements at line 1 column 2");
  // Too long: the reader refuses what follows the last field.
  const std::string all = head + R"(, [], [], "k", true, null, null, null)";
  // These are exactly 15 elements. Without the bracket the text is 72 characters long, so the
  // cases below fail at 72 for the sudden end, 74 for the bracket after a comma and 75 for a
  // sixteenth element.
  EXPECT_TRUE(read_sample(all + "]"));
  EXPECT_EQ(error_of(all + ", 1]"), "trailing characters at line 1 column 75");
  EXPECT_EQ(error_of(all + ",]"), "trailing comma at line 1 column 74");
  EXPECT_EQ(error_of(all), "EOF while parsing a list at line 1 column 72");
  // Elements carry their index in the path.
  EXPECT_EQ(error_of(R"(["a", "1"])"), "[1]: invalid type: string \"1\", expected f64 at line 1 column 9");
  // The path counts from the outside in: position 9 is `points`, then its first point, then that
  // point's second element, y.
  EXPECT_EQ(error_of(head + R"(, [], [[1, "y"]]])"),
            "[9][0][1]: invalid type: string \"y\", expected f64 at line 1 column 49");
  EXPECT_EQ(error_of(R"(["a" 1])"), "expected `,` or `]` at line 1 column 6");
}

// ---------------------------------------------------------------- request-body examples

struct CreateTabBody {
  std::optional<std::string> name;
  std::optional<std::string> preset_id;
  static const Table<CreateTabBody>& table();
};
// The JSON key is stated apart from the member name, so preset_id is read from "presetId". Both
// fields are opt: {} would do as an object, but the array form needs two elements.
TES_RECORD_TABLE(CreateTabBody, opt("name", &R::name), opt("presetId", &R::preset_id));

struct CreateRegionInput {
  std::string title;
  double x = 0, y = 0, width = 0, height = 0;
  std::optional<std::string> color;
  static const Table<CreateRegionInput>& table();
};
// Only `color` may be missing. Leaving out `height` is reported by that key, since it is the first
// required one without a value.
TES_RECORD_TABLE(CreateRegionInput, req("title", &R::title), req("x", &R::x), req("y", &R::y), req("width", &R::width),
                 req("height", &R::height), opt("color", &R::color));

struct PositionUpdate {
  std::string id;
  double x = 0, y = 0;
  static const Table<PositionUpdate>& table();
};
// Read as a list in the tests, so error paths begin with the index of the update that failed.
TES_RECORD_TABLE(PositionUpdate, req("id", &R::id), req("x", &R::x), req("y", &R::y));

struct SetAppSettingBody {
  std::string key, value;
  static const Table<SetAppSettingBody>& table();
};
TES_RECORD_TABLE(SetAppSettingBody, req("key", &R::key), req("value", &R::value));

struct SemanticQuery {
  std::string query;
  std::optional<Usize> limit;
  static const Table<SemanticQuery>& table();
};
// `limit` is opt_def and not opt, so the array ["find"] is complete. With opt it would be refused
// as too short, as ["Project"] is for CreateTabBody.
TES_RECORD_TABLE(SemanticQuery, req("query", &R::query), opt_def("limit", &R::limit));

// Works like error_of for any record or list type, so one test can compare the answers for several
// bodies.
template <class T>
std::string body_error(std::string_view text) {
  auto r = tes::records::read_document<T>(text);
  return r ? "(read)" : r.error().display();
}

TEST(FieldTableRead, RequestBodyExamples) {
  using Positions = std::vector<PositionUpdate>;
  // Column 0 means that no character had been consumed when the text ended.
  EXPECT_EQ(body_error<CreateTabBody>(""), "EOF while parsing a value at line 1 column 0");
  // A byte order mark is not skipped; its first byte already counts as an unexpected character.
  EXPECT_EQ(body_error<CreateTabBody>("\xEF\xBB\xBF{}"), "expected value at line 1 column 1");
  EXPECT_EQ(body_error<CreateTabBody>("null"), "invalid type: null, expected struct CreateTabBody at line 1 column 4");
  EXPECT_EQ(body_error<Positions>(R"({"id":"a"})"), "invalid type: map, expected a sequence at line 1 column 0");
  EXPECT_EQ(body_error<CreateTabBody>(R"({"name": 5})"),
            "name: invalid type: integer `5`, expected a string at line 1 column 10");
  EXPECT_EQ(body_error<CreateRegionInput>(R"({"title":"A","x":1,"y":2,"width":3})"),
            "missing field `height` at line 1 column 35");
  EXPECT_EQ(body_error<CreateTabBody>(R"({"name":"A"} x)"), "trailing characters at line 1 column 14");
  // Blanks, tabs and line ends after the value are accepted, unlike the stray x in the case
  // before.
  EXPECT_EQ(body_error<CreateTabBody>("{\"name\":\"A\"} \r\n\t\n"), "(read)");
  EXPECT_EQ(body_error<Positions>(R"([{"id":"a","x":1,"y":2},{"id":"b","x":true,"y":2}])"),
            "[1].x: invalid type: boolean `true`, expected f64 at line 1 column 42");
  EXPECT_EQ(body_error<Positions>(R"([{"x":1}])"), "[0]: missing field `id` at line 1 column 8");
  EXPECT_EQ(body_error<Positions>(R"([{"id":"a","x":1,"y":2} {"id":"b","x":1,"y":2}])"),
            "expected `,` or `]` at line 1 column 25");
  EXPECT_EQ(body_error<SetAppSettingBody>(R"({"key":"snap_to_grid","value":"true","key":"x"})"),
            "duplicate field `key` at line 1 column 42");
  EXPECT_EQ(body_error<SemanticQuery>(R"({"query":"x","limit":-1})"),
            "limit: invalid value: integer `-1`, expected usize at line 1 column 23");
  EXPECT_EQ(body_error<SemanticQuery>(R"({"query":"x","limit":2.5})"),
            "limit: invalid type: floating point `2.5`, expected usize at line 1 column 24");
  // The spelling decides, not the value: 2.0 is a whole number but is written as floating point,
  // so an integer field refuses it.
  EXPECT_EQ(body_error<SemanticQuery>(R"({"query":"x","limit":2.0})"),
            "limit: invalid type: floating point `2.0`, expected usize at line 1 column 24");
  // 1e400 is beyond the range of a double, so the number itself fails before its kind is compared
  // with the field.
  EXPECT_EQ(body_error<SemanticQuery>(R"({"query":"x","limit":1e400})"),
            "limit: number out of range at line 1 column 26");
  EXPECT_EQ(body_error<CreateTabBody>(R"(["Project", null])"), "(read)");
  EXPECT_EQ(body_error<CreateTabBody>(R"(["Project"])"),
            "invalid length 1, expected struct CreateTabBody with 2 elements at line 1 column 11");
  EXPECT_EQ(body_error<CreateTabBody>(R"(["Project", null, 1])"), "trailing characters at line 1 column 19");
  EXPECT_EQ(body_error<SetAppSettingBody>("[]"),
            "invalid length 0, expected struct SetAppSettingBody with 2 elements at line 1 column 2");
  // A list body of three scalars is not one PositionUpdate.
  EXPECT_EQ(body_error<Positions>(R"(["a", 10.5, 20])"),
            "[0]: invalid type: string \"a\", expected struct PositionUpdate at line 1 column 4");
  // An inner array is read as one PositionUpdate by position, so index 1 is x and the path names
  // it by number and not by key.
  EXPECT_EQ(body_error<Positions>(R"([["a", "b", 20]])"),
            "[0][1]: invalid type: string \"b\", expected f64 at line 1 column 10");
  EXPECT_EQ(body_error<Positions>(R"([["a", 10.5]])"),
            "[0]: invalid length 2, expected struct PositionUpdate with 3 elements at line 1 column 12");

  auto q = tes::records::read_document<SemanticQuery>(R"(["find"])");
  ASSERT_TRUE(q);
  EXPECT_FALSE(q->limit);
  auto p = tes::records::read_document<Positions>(R"([["a", 10.5, 20]])");
  ASSERT_TRUE(p);
  // The integer 20 at position 2 becomes the double y.
  EXPECT_EQ((*p)[0].y, 20.0);
}

TEST(FieldTableRead, DecodeJsonGivesMessageAndPositionWithoutPath) {
  // The missing key lies inside points[0], but this form gives no path, so a caller learns the
  // place only from line and column.
  auto r = tes::records::decode_json<Sample>(R"({"points":[{"x":1}]})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "missing field `y` at line 1 column 18");
  // Lists of plain values decode the same way as records and keep the position in the text.
  auto list = tes::records::decode_json<std::vector<std::string>>(R"(["a", 1])");
  EXPECT_EQ(list.error(), "invalid type: integer `1`, expected a string at line 1 column 7");
}

// ---------------------------------------------------------------- value tree (command arguments)

struct NodeParamValueInput {
  std::string param_def_id;
  std::optional<std::string> value;
  bool is_enabled = false;
  bool show_on_card = false;
  static const Table<NodeParamValueInput>& table();
};
// No field here has a default, so the array form needs all four elements, with null standing in
// for a missing value.
TES_RECORD_TABLE(NodeParamValueInput, req("paramDefId", &R::param_def_id), opt("value", &R::value),
                 req("isEnabled", &R::is_enabled), req("showOnCard", &R::show_on_card));

struct UpdateNodeInput {
  std::string id, title;
  std::optional<std::string> description, event_date;
  double x = 0, y = 0;
  std::optional<std::string> color;
  std::optional<std::int64_t> confidence, impact_magnitude;
  std::vector<NodeParamValueInput> param_values;
  std::vector<std::string> tags;
  static const Table<UpdateNodeInput>& table();
};
// The first nine fields need a place in the array form and the two lists at the end may be left
// out. An array of nine therefore reads, and one of six is refused.
TES_RECORD_TABLE(UpdateNodeInput, req("id", &R::id), req("title", &R::title), opt("description", &R::description),
                 opt("eventDate", &R::event_date), req("x", &R::x), req("y", &R::y), opt("color", &R::color),
                 opt("confidence", &R::confidence), opt("impactMagnitude", &R::impact_magnitude),
                 def("paramValues", &R::param_values), def("tags", &R::tags));

// Works in two steps, text to value tree and tree to record. The prefix keeps malformed test input
// from being taken for a refusal by the record. A tree has no text positions, so the messages
// carry no line or column.
std::string arg_error(std::string_view json) {
  auto v = tes::json::parse_value(json);
  if (!v) return "(unparsed) " + v.error().text();
  auto r = tes::records::from_value<UpdateNodeInput>(*v);
  return r ? "(read)" : r.error();
}

TEST(FieldTableValue, CommandArgumentExamples) {
  auto v = tes::json::parse_value(R"({"id":"node-1","title":"A","x":1,"y":2})").value();
  auto r = tes::records::from_value<UpdateNodeInput>(v);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->x, 1.0);
  EXPECT_FALSE(r->description);
  EXPECT_TRUE(r->param_values.empty());

  // Some rows hold two faults to fix which one is reported. With x as text and a fractional
  // confidence, confidence is named; a twelfth element is noticed only after the fields are read,
  // so the text "2" for y wins over the excess length. 9223372036854775808 is one above the signed
  // 64-bit maximum and fails as a value, not as a type.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"title":"A","x":1,"y":2})", "missing field `id`"},
      {R"({"x":1})", "missing field `id`"},
      {R"({"id":"node-1","title":5})", "invalid type: integer `5`, expected a string"},
      // Members are visited in key order: `confidence` sorts before `x`.
      {R"({"id":"node-1","title":"A","x":"1","y":2,"confidence":1.5})",
       "invalid type: floating point `1.5`, expected i64"},
      {R"({"id":"node-1","title":"A","x":1,"y":2,"confidence":2.0})",
       "invalid type: floating point `2.0`, expected i64"},
      {R"({"id":"node-1","title":"A","x":1,"y":2,"confidence":2})", "(read)"},
      {R"({"id":"node-1","title":"A","x":1,"y":2,"confidence":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"id":"node-1","title":"A","x":1,"y":2,"Title":"B","extra":[1]})", "(read)"},
      {R"({"id":"node-1","title":"A","x":1,"y":2,"tags":null})", "invalid type: null, expected a sequence"},
      {R"({"id":"node-1","title":"A","x":1,"y":2,"description":null})", "(read)"},
      {R"("node-1")", "invalid type: string \"node-1\", expected struct UpdateNodeInput"},
      {"null", "invalid type: null, expected struct UpdateNodeInput"},
      {R"(["node-1","A",null,null,1,2,null,null,null])", "(read)"},
      {R"(["node-1","A",null,null,1,2])", "invalid length 6, expected struct UpdateNodeInput with 11 elements"},
      {"[]", "invalid length 0, expected struct UpdateNodeInput with 11 elements"},
      {R"(["node-1","A",null,null,1,2,null,null,null,[],[],1])", "invalid length 12, expected fewer elements in array"},
      {R"(["node-1","A",null,null,1,"2",null,null,null,[],[],1])", "invalid type: string \"2\", expected f64"},
      {R"({"id":"n","title":"A","x":1,"y":2,"paramValues":["pv"]})",
       "invalid type: string \"pv\", expected struct NodeParamValueInput"},
      {R"({"id":"n","title":"A","x":1,"y":2,"paramValues":[{"paramDefId":"d","isEnabled":true}]})",
       "missing field `showOnCard`"},
      {R"({"id":"n","title":"A","x":1,"y":2,"paramValues":[["d",null,true,false]]})", "(read)"},
  };
  for (const auto& [json, want] : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(arg_error(json), want);
  }
  // A one-field record's length text is singular.
  struct One {
    // The members of a local class must be defined inside its body, so this table is written out
    // by hand. The static is built on the first call and shared afterwards.
    std::string id;
    static const Table<One>& table() {
      using namespace tes::records;
      static const Table<One> t("One", {req("id", &One::id)});
      return t;
    }
  };
  auto one = tes::records::from_value<One>(Value(tes::json::Array{}));
  EXPECT_EQ(one.error(), "invalid length 0, expected struct One with 1 element");
}

TEST(FieldTableValue, ObjectWithRepeatedKeysTakesTheLast) {
  // The tree is built directly, with keys out of order and x given twice. The unusable first x
  // must cause no error, since the last one counts; the text reader would refuse the repeated key.
  Value v(Object{{"y", 2}, {"id", "a"}, {"title", "t"}, {"x", "bad"}, {"x", 1}});
  auto r = tes::records::from_value<UpdateNodeInput>(v);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->x, 1.0);
}

// ---------------------------------------------------------------- writers

Sample full_sample() {
  // Starts from the minimal record and fills most of the optional fields. `origin` stays without a
  // value, so the writer tests also show how a missing one is written.
  Sample s = minimal_sample();
  s.label = "q\"\t";
  s.limit = Usize{5};
  s.tags = {"a"};
  s.points = {{1, 2.5}};
  s.data = Value(Object{{"k", Value(tes::json::Array{1, -2, 0.5})}});
  s.width = 3;
  return s;
}

TEST(FieldTableWrite, CompactTextListsEveryKeyInDeclarationOrder) {
  // Doubles keep a fraction, so 1 is written as 1.0 and 3 as 3.0, while integers inside `data`
  // stay as they are. The missing `origin` is written as null and not left out.
  EXPECT_EQ(tes::records::to_text(full_sample()),
            R"({"id":"a","x":1.0,"z":-2,"version":3,"order":4,"flag":true,"label":"q\"\t",)"
            R"("limit":5,"tags":["a"],"points":[{"x":1.0,"y":2.5}],"kind":"standard",)"
            R"("shown":true,"data":{"k":[1,-2,0.5]},"origin":null,"width":3.0})");
}

TEST(FieldTableWrite, PrettyTextUsesTwoBlankIndent) {
  Point p{1, 2};
  EXPECT_EQ(tes::records::to_pretty_text(p), "{\n  \"x\": 1.0,\n  \"y\": 2.0\n}");
  std::vector<Point> none;
  // An empty list stays on one line, without a line break between its brackets.
  EXPECT_EQ(tes::records::to_pretty_text(none), "[]");
}

TEST(FieldTableWrite, HashValueIsKeyOrdered) {
  Point p{1, 2};
  Value v = tes::records::to_value(p);
  // The doubles stay doubles in the tree: 1 and 2 arrive as 1.0 and 2.0.
  EXPECT_EQ(v, Value(Object{{"x", 1.0}, {"y", 2.0}}));
  // Here the keys come sorted by name instead of in declaration order, so `data` leads and `id` is
  // third. Fields without a value still appear as null, so the set of keys does not depend on the
  // content.
  auto text = tes::json::to_compact(tes::records::to_hash_value(minimal_sample()));
  EXPECT_EQ(text, R"({"data":null,"flag":true,"id":"a","kind":"standard","label":null,"limit":null,)"
                  R"("order":4,"origin":null,"points":[],"shown":true,"tags":[],"version":3,)"
                  R"("width":null,"x":1.0,"z":-2})");
}

TEST(FieldTableWrite, WrittenTextReadsBack) {
  Sample s = full_sample();
  // Sends the same record through compact text, indented text and the value tree. Each writer must
  // agree with its reader on escapes, number spelling and null, or the records would differ.
  EXPECT_EQ(tes::records::decode_json<Sample>(tes::records::to_text(s)).value(), s);
  EXPECT_EQ(tes::records::decode_json<Sample>(tes::records::to_pretty_text(s)).value(), s);
  EXPECT_EQ(tes::records::from_value<Sample>(tes::records::to_value(s)).value(), s);
}

}  // namespace
