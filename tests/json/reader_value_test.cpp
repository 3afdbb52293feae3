/*
 * Checks what the JSON reader delivers rather than which texts it refuses. Whole texts go through
 * parse_value, which builds a Value and by default orders object keys. The lower-level Reader is
 * driven directly for skipping a value and for reading one of a wanted type; its calls return
 * false on failure and leave the details in error(). The found_ functions give the wording that
 * the type errors use for the offending value.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "json/reader.hpp"
#include "json/value.hpp"

namespace {

using tes::json::ErrorClass;
using tes::json::KeyOrder;
using tes::json::Object;
using tes::json::parse_value;
using tes::json::Reader;
using tes::json::Value;

// The spelling decides the kind: a plain integer is unsigned, one with a minus is signed, and a
// fraction or exponent makes a float, so "2.0" does not turn into an integer.
TEST(JsonReaderValue, NumbersKeepTheirKinds) {
  EXPECT_EQ(parse_value("0").value(), Value(std::uint64_t{0}));
  // The largest unsigned and the smallest signed 64-bit integer are still exact; one step beyond
  // either falls over into a float.
  EXPECT_EQ(parse_value("18446744073709551615").value(), Value(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_EQ(parse_value("-9223372036854775808").value(), Value(std::numeric_limits<std::int64_t>::min()));
  EXPECT_EQ(parse_value("-5").value(), Value(std::int64_t{-5}));
  EXPECT_EQ(parse_value("2.0").value(), Value(2.0));
  // Integers beyond 64 bits become floats.
  EXPECT_EQ(parse_value("18446744073709551616").value(), Value(18446744073709551616.0));
  // The nearest double to this number is -9223372036854775808.0, so the last digit is lost here
  // and in the expected literal alike.
  EXPECT_EQ(parse_value("-9223372036854775809").value(), Value(-9223372036854775809.0));
  // Underflow reads as zero; only overflow is refused.
  EXPECT_EQ(parse_value("1e-400").value(), Value(0.0));
  // The digits are all zero, so the huge exponent does not count as overflow.
  EXPECT_EQ(parse_value("0.000e99999").value(), Value(0.0));
  EXPECT_EQ(parse_value("1.7976931348623157e308").value(), Value(1.7976931348623157e308));
}

TEST(JsonReaderValue, StringsDecodeEscapes) {
  EXPECT_EQ(parse_value(R"("a\"b\\c\/d\b\f\n\r\t")").value(), Value("a\"b\\c/d\b\f\n\r\t"));
  // The length is given because the text ends in a zero byte, at which a plain C string would
  // stop. The 10 bytes are 2, 3 and 4 for the characters and 1 for the zero.
  EXPECT_EQ(parse_value(R"("\u00e9\u20ac\ud83d\ude00\u0000")").value(),
            Value(std::string("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0", 10)));
  EXPECT_EQ(parse_value("\"\xC3\xA9 raw\"").value(), Value("\xC3\xA9 raw"));
}

TEST(JsonReaderValue, ObjectsAreKeyOrderedWithTheLastRepeatWinning) {
  auto v = parse_value(R"({"b":1,"a":{"y":2,"x":3},"ab":4,"b":5})").value();
  // Keys are compared as bytes, so "a" comes before "ab", and the inner object is ordered too. The
  // first "b" is dropped in favour of 5.
  Object expected{{"a", Value(Object{{"x", 3}, {"y", 2}})}, {"ab", 4}, {"b", 5}};
  EXPECT_EQ(v, Value(expected));
  // AsRead neither sorts nor merges, so both entries for "b" survive and a caller must expect
  // repeats.
  auto as_read = parse_value(R"({"b":1,"a":2,"b":3})", KeyOrder::AsRead).value();
  EXPECT_EQ(as_read, Value(Object{{"b", 1}, {"a", 2}, {"b", 3}}));
}

// Arrays and objects draw on the same budget: 127 open levels pass and the 128th is refused.
TEST(JsonReaderValue, NestingBudgetAllows127OpenLevels) {
  EXPECT_TRUE(parse_value(std::string(127, '[') + std::string(127, ']')));
  std::string objects;
  for (int i = 0; i < 127; ++i) objects += "{\"k\":";
  objects += "1" + std::string(127, '}');
  EXPECT_TRUE(parse_value(objects));
  // Wraps the accepted text in one more object, which alone tips it over the limit.
  auto err = parse_value("{\"k\":" + objects + "}").error();
  EXPECT_EQ(err.message, "recursion limit exceeded");
  // A deep text fails at the limit without recursing further.
  auto deep = parse_value(std::string(1'000'000, '[')).error();
  EXPECT_EQ(deep.message, "recursion limit exceeded");
  // The position proves that reading stopped at the 128th bracket and did not go through the
  // remaining ones.
  EXPECT_EQ(deep.column, 128u);
}

// skip_value steps over a value without building it, so the nesting limit of parse_value does not
// apply. It must still keep track of which bracket is open at each level and report the same
// syntax errors.
TEST(JsonReaderValue, SkipDoesNotRecurseAndIsNotCharged) {
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  Reader r(deep);
  ASSERT_TRUE(r.skip_value());
  // skip_value ends behind the value; finish then confirms that nothing else follows.
  EXPECT_TRUE(r.finish());

  struct Case {
    const char* text;
    const char* message;
    std::size_t column;
  };
  // In the second row the inner array is closed properly, so the reader is back in the object and
  // the extra "]" at column 13 is refused with the object's message, not the array's.
  const Case bad[] = {
      {"[1, 2}", "expected `,` or `]`", 6},
      {"{\"a\": [1, 2]]", "expected `,` or `}`", 13},
      {"{\"a\" [", "expected `:`", 6},
      {"[[[[", "EOF while parsing a list", 4},
      {"{\"a\":{", "EOF while parsing an object", 6},
      {"[1,]", "trailing comma", 4},
      {"{\"a\":1,}", "trailing comma", 8},
      {"{\"a\":1,3}", "key must be a string", 8},
      {"[\"\\x\"]", "invalid escape", 4},
      {"[01]", "invalid number", 3},
      {"[nul]", "expected ident", 5},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    Reader reader(c.text);
    // The failure must come from skip_value itself, not from a later finish.
    ASSERT_FALSE(reader.skip_value());
    EXPECT_EQ(reader.error().message, c.message);
    EXPECT_EQ(reader.error().column, c.column);
  }
}

// Floats keep a decimal point so that they cannot be mistaken for integers. They are written out
// from 0.00001 up to below 1e16 and with an exponent outside that range, without a plus sign,
// unlike the JSON writer's 1e+16.
TEST(JsonReaderValue, FoundValueTexts) {
  using tes::json::found_float;
  using tes::json::found_string;
  EXPECT_EQ(found_float(2.0), "floating point `2.0`");
  EXPECT_EQ(found_float(2.5), "floating point `2.5`");
  EXPECT_EQ(found_float(-0.0), "floating point `-0.0`");
  EXPECT_EQ(found_float(0.00001), "floating point `0.00001`");
  EXPECT_EQ(found_float(0.000001), "floating point `1e-6`");
  EXPECT_EQ(found_float(1.5e-7), "floating point `1.5e-7`");
  EXPECT_EQ(found_float(1e15), "floating point `1000000000000000.0`");
  EXPECT_EQ(found_float(1e16), "floating point `1e16`");
  EXPECT_EQ(found_float(1e20), "floating point `1e20`");
  EXPECT_EQ(found_float(-123.456), "floating point `-123.456`");
  EXPECT_EQ(found_float(18446744073709551616.0), "floating point `1.8446744073709552e19`");
  EXPECT_EQ(found_string("a\"b\\c\nd\re\tf"), R"(string "a\"b\\c\nd\re\tf")");
  EXPECT_EQ(found_string(std::string("\0\x01\x1f\x7f\xC3\xA9", 6)), "string \"\\0\\u{1}\\u{1f}\\u{7f}\xC3\xA9\"");
  EXPECT_EQ(tes::json::found_value(Value(true)), "boolean `true`");
  EXPECT_EQ(tes::json::found_value(Value(std::int64_t{-3})), "integer `-3`");
  EXPECT_EQ(tes::json::found_value(Value()), "null");
  // Arrays and objects are named by kind only, without their content.
  EXPECT_EQ(tes::json::found_value(Value(tes::json::Array{})), "sequence");
  EXPECT_EQ(tes::json::found_value(Value(Object{})), "map");
}

// Typed reads: what each kind accepts and how a mismatch is reported (data errors
// positioned just behind the scalar; a bracket or brace is not read).
TEST(JsonReaderValue, TypedReadsReportFoundValues) {
  struct Case {
    const char* text;
    char kind;  // s string, f f64, i i64, u u64, w u32, b bool
    const char* message;
    std::size_t column;
  };
  // "invalid type" means the wrong kind, "invalid value" an integer outside the range:
  // 9223372036854775808 is one too large for i64 and 4294967296 one too large for u32. A whole
  // number written as 2.0 or 1e3 is still a float and is refused. For "[1]" the column is 0, and
  // for the indented object it is 1, the blank alone.
  const Case cases[] = {
      {"5", 's', "invalid type: integer `5`, expected a string", 1},
      {"  -5", 's', "invalid type: integer `-5`, expected a string", 4},
      {"2.0", 'i', "invalid type: floating point `2.0`, expected i64", 3},
      {"9223372036854775808", 'i', "invalid value: integer `9223372036854775808`, expected i64", 19},
      {"-1", 'u', "invalid value: integer `-1`, expected u64", 2},
      {"-1", 'w', "invalid value: integer `-1`, expected u32", 2},
      {"4294967296", 'w', "invalid value: integer `4294967296`, expected u32", 10},
      {"1e3", 'w', "invalid type: floating point `1000.0`, expected u32", 3},
      {"\"true\"", 'b', "invalid type: string \"true\", expected a boolean", 6},
      {"1", 'b', "invalid type: integer `1`, expected a boolean", 1},
      {"null", 'f', "invalid type: null, expected f64", 4},
      {"\"a\\\"b\"", 'f', "invalid type: string \"a\\\"b\", expected f64", 6},
      {"[1]", 's', "invalid type: sequence, expected a string", 0},
      {" {\"a\":1}", 'f', "invalid type: map, expected f64", 1},
      {"true", 'i', "invalid type: boolean `true`, expected i64", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Reader r(c.text);
    // The targets start without a value, since each case must fail and only the error is looked
    // at.
    std::string s;
    double f;
    std::int64_t i;
    std::uint64_t u;
    std::uint32_t w;
    bool b;
    // Picks the read by letter; a letter not listed would end up in read_bool.
    bool ok = c.kind == 's'   ? r.read_string(s)
              : c.kind == 'f' ? r.read_f64(f)
              : c.kind == 'i' ? r.read_i64(i)
              : c.kind == 'u' ? r.read_u64(u)
              : c.kind == 'w' ? r.read_u32(w)
                              : r.read_bool(b);
    ASSERT_FALSE(ok);
    EXPECT_EQ(r.error().error_class, ErrorClass::Data);
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_EQ(r.error().column, c.column);
  }
  // The one widening that is accepted: an integer where a float is wanted.
  Reader r("7");
  double f = 0;
  ASSERT_TRUE(r.read_f64(f));
  EXPECT_EQ(f, 7.0);
}

}  // namespace
