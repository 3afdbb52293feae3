/*
 * Pins the exact bytes of the JSON output. The append_ functions write single values, to_compact
 * and to_pretty write a whole Value, to_hash_text writes a form with ordered keys, and Writer
 * emits the same text step by step. The tests compare these routes with each other, so a number or
 * string must look alike whichever one produces it. Members keep their held order unless ordering
 * by key is asked for or the hash form is used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "json/value.hpp"
#include "json/write.hpp"

namespace {

using tes::json::Array;
using tes::json::Object;
using tes::json::Style;
using tes::json::Value;
using tes::json::Writer;

// A float and the text expected from every route that writes it.
struct NumberCase {
  double value;
  const char* text;  // nullptr: written as null
};

// The shortest digits that identify the value are used, with ".0" added where no fraction is left.
// Values from 0.00001 up to below 1e16 are written out; beyond that an exponent follows, with a
// sign in both directions (1e+16, 1e-6). JSON has no text for NaN or the infinities, so they
// become null.
const NumberCase kNumbers[] = {
    {0.0, "0.0"},
    {-0.0, "-0.0"},
    {1.0, "1.0"},
    {3.0, "3.0"},
    {-2.5, "-2.5"},
    {100.0, "100.0"},
    {0.1, "0.1"},
    {12.34, "12.34"},
    {0.001234, "0.001234"},
    {0.00001, "0.00001"},
    {0.000015, "0.000015"},
    {1e-6, "1e-6"},
    {1e-7, "1e-7"},
    {123456789.125, "123456789.125"},
    {999999999999999.0, "999999999999999.0"},
    {-123456.0, "-123456.0"},
    {1e15, "1000000000000000.0"},
    {9007199254740992.0, "9007199254740992.0"},
    {1e16, "1e+16"},
    {1.5e16, "1.5e+16"},
    {123456789012345680000.0, "1.2345678901234568e+20"},
    {1e300, "1e+300"},
    {-1e300, "-1e+300"},
    {5e-324, "5e-324"},
    {2.2250738585072014e-308, "2.2250738585072014e-308"},
    {1.7976931348623157e308, "1.7976931348623157e+308"},
    {std::numeric_limits<double>::quiet_NaN(), nullptr},
    {std::numeric_limits<double>::infinity(), nullptr},
    {-std::numeric_limits<double>::infinity(), nullptr},
};

// Sends each number through five routes: alone, in a compact, a pretty and a hash document, and
// through the streaming writer.
TEST(JsonWrite, NumberTextsInEveryForm) {
  for (const auto& c : kNumbers) {
    // Replaces the null pointer before it is used, as a std::string cannot be built from one.
    const std::string text = c.text ? c.text : "null";
    SCOPED_TRACE(text);
    std::string bare;
    tes::json::append_f64(bare, c.value);
    EXPECT_EQ(bare, text);

    const Value doc(Object{{"v", Value(c.value)}});
    EXPECT_EQ(tes::json::to_compact(doc), "{\"v\":" + text + "}");
    EXPECT_EQ(tes::json::to_pretty(doc), "{\n  \"v\": " + text + "\n}");
    EXPECT_EQ(tes::json::to_hash_text(doc), "{\"v\":" + text + "}");

    // The hash form keeps a finite float a float and turns the others into null.
    const Value hashed = tes::json::to_hash_form(doc);
    // The document has a single member, so the first one is the number under test.
    const Value& v = hashed.as_object()->front().second;
    EXPECT_EQ(v.kind(), std::isfinite(c.value) ? tes::json::Kind::Float : tes::json::Kind::Null);

    std::string streamed;
    Writer w(streamed);
    w.begin_array();
    w.f64(c.value);
    w.end_array();
    EXPECT_EQ(streamed, "[" + text + "]");
  }
}

// A float must not be widened to double before its digits are chosen: 0.1f would then come out as
// 0.10000000149011612. 123456792.0f is written as 123456790.0 because eight digits already single
// it out among floats, and the last place is filled with a zero.
TEST(JsonWrite, Float32TextsHaveTheirOwnShortestDigits) {
  const std::pair<float, const char*> cases[] = {
      {0.1f, "0.1"},
      {3.0f, "3.0"},
      {-4096.0f, "-4096.0"},
      {9999999.0f, "9999999.0"},
      {16777216.0f, "16777216.0"},
      {123456792.0f, "123456790.0"},
      {1e20f, "1e+20"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& [value, text] : cases) {
    std::string out;
    tes::json::append_f32(out, value);
    EXPECT_EQ(out, text);
  }
}

TEST(JsonWrite, ShortestDigitsReadBack) {
  // The written digits read back as the same float.
  for (double d : {0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0 * 1e-5, 6.02214076e23, 4.9406564584124654e-324}) {
    // Exact equality is intended here: the text must lead back to the identical double, not merely
    // to a close one.
    std::string text;
    tes::json::append_f64(text, d);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
  }
  std::string text;
  tes::json::append_f64(text, 0.1 + 0.2);
  // 0.3 would be shorter but is a different double, so all 17 digits are needed.
  EXPECT_EQ(text, "0.30000000000000004");
}

TEST(JsonWrite, Integers) {
  // One string collects the three numbers, which also shows that the append functions add to the
  // text and do not replace it.
  std::string out;
  tes::json::append_i64(out, std::numeric_limits<std::int64_t>::min());
  out += ' ';
  tes::json::append_i64(out, 0);
  out += ' ';
  tes::json::append_u64(out, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(out, "-9223372036854775808 0 18446744073709551615");
  // The float 5.0 keeps its ".0" beside the integer 5, so its kind survives a round trip.
  EXPECT_EQ(tes::json::to_compact(Value(Array{Value(5), Value(-5), Value(5.0)})), "[5,-5,5.0]");
}

TEST(JsonWrite, StringEscaping) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"", R"("")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
      {"a/b", R"("a/b")"},
      {"\x7f", "\"\x7f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"tab\there \"q\" \xc3\xa9", R"("tab\there \"q\" )"
                                   "\xc3\xa9\""},
  };
  for (const auto& c : cases) {
    std::string out;
    tes::json::append_string(out, c.in);
    EXPECT_EQ(out, c.out);
  }
  // Any byte at any place of a longer text, beside plain bytes, is escaped as on its own.
  const auto escaped = [](unsigned char c) {
    std::string one;
    tes::json::append_string(one, std::string(1, static_cast<char>(c)));
    return one.substr(1, one.size() - 2);
  };
  for (int c = 0; c < 256; ++c)
    for (std::size_t at = 0; at < 20; ++at) {
      // Twenty plain bytes with one replaced, so the expected text has "at" plain bytes in front
      // of the escape and 19 - at behind it.
      std::string in(20, 'x');
      in[at] = static_cast<char>(c);
      std::string out;
      tes::json::append_string(out, in);
      EXPECT_EQ(out,
                "\"" + std::string(at, 'x') + escaped(static_cast<unsigned char>(c)) + std::string(19 - at, 'x') + "\"")
          << c << " at " << at;
    }
  // Keys are escaped the same way.
  EXPECT_EQ(tes::json::to_compact(Value(Object{{"k\"\n", Value("v")}})), R"({"k\"\n":"v"})");
}

TEST(JsonWrite, CompactAndPrettyLayout) {
  // Mixes scalars, empty containers and nested ones, with keys out of alphabetical order, so that
  // sorting by mistake would show.
  const Value doc(Object{
      {"version", Value(10)},
      {"name", Value("x")},
      {"empty", Value(Object{})},
      {"none", Value(Array{})},
      {"list",
       Value(Array{Value(1), Value(Object{{"a", Value(nullptr)}, {"b", Value(true)}}), Value(Array{Value(false)})})},
      {"last", Value(nullptr)},
  });
  EXPECT_EQ(tes::json::to_compact(doc),
            R"({"version":10,"name":"x","empty":{},"none":[],"list":[1,{"a":null,"b":true},[false]],"last":null})");
  // Two blanks per level, one blank after the colon, and no line feed at the end. Empty containers
  // stay closed on one line instead of spreading over two.
  EXPECT_EQ(tes::json::to_pretty(doc),
            "{\n"
            "  \"version\": 10,\n"
            "  \"name\": \"x\",\n"
            "  \"empty\": {},\n"
            "  \"none\": [],\n"
            "  \"list\": [\n"
            "    1,\n"
            "    {\n"
            "      \"a\": null,\n"
            "      \"b\": true\n"
            "    },\n"
            "    [\n"
            "      false\n"
            "    ]\n"
            "  ],\n"
            "  \"last\": null\n"
            "}");
  EXPECT_EQ(tes::json::to_pretty(Value(Object{})), "{}");
  EXPECT_EQ(tes::json::to_pretty(Value(Array{})), "[]");
  EXPECT_EQ(tes::json::to_pretty(Value("s")), "\"s\"");
}

// Writer places the commas, line breaks and indents itself; the caller supplies the order, with a
// key before each member's value and an end for each begin.
TEST(JsonWrite, StreamingWriterMatchesValueWriter) {
  for (Style style : {Style::Compact, Style::Pretty}) {
    std::string out;
    Writer w(out, style);
    w.begin_object();
    w.key("id");
    w.string("n1");
    w.key("tags");
    w.begin_array();
    w.string("a");
    w.u64(7);
    w.end_array();
    w.key("data");
    // Puts a finished Value into the stream. In pretty style it must be indented for the depth it
    // lands at, and "z" stays before "a" because the held order is kept.
    w.value(Value(Object{{"z", Value(1)}, {"a", Value(Array{})}}));
    w.key("w");
    w.i64(-3);
    w.end_object();
    // The same document built as a Value, to serve as the expected text for both styles.
    const Value same(Object{{"id", Value("n1")},
                            {"tags", Value(Array{Value("a"), Value(7)})},
                            {"data", Value(Object{{"z", Value(1)}, {"a", Value(Array{})}})},
                            {"w", Value(-3)}});
    EXPECT_EQ(out, style == Style::Pretty ? tes::json::to_pretty(same) : tes::json::to_compact(same));
  }
}

// The hash form must not depend on how a document was put together: keys are ordered at each
// level, a repeated key is reduced to its last value, and NaN becomes null. Compact output ordered
// by key has to give the same bytes.
TEST(JsonWrite, HashFormAndKeyOrderedCompactOrderKeys) {
  const Value doc(Object{
      {"x", Value(1.5)},
      {"id", Value("n")},
      {"color", Value(nullptr)},
      {"ab", Value(1)},
      {"a", Value(2)},
      {"\xc3\xa9", Value(3)},  // bytes above ASCII sort after every ASCII key
      {"B", Value(4)},
      {"id", Value("last")},  // a repeated key keeps its last value
      {"nested", Value(Array{Value(Object{{"b", Value(1)}, {"a", Value(std::nan(""))}})})},
  });
  // The order is by byte value: "B" (0x42) before "a" (0x61), "a" before the longer "ab", and the
  // key starting with 0xC3 last. The object inside the array is ordered as well.
  EXPECT_EQ(tes::json::to_hash_text(doc),
            "{\"B\":4,\"a\":2,\"ab\":1,\"color\":null,\"id\":\"last\",\"nested\":[{\"a\":null,\"b\":1}],"
            "\"x\":1.5,\"\xc3\xa9\":3}");
  // Integers stay integers in the hash form.
  const Value hashed = tes::json::to_hash_form(doc);
  // A positive number given as a plain int is held as unsigned, and the hash form leaves that kind
  // alone.
  EXPECT_EQ(hashed.find("a")->kind(), tes::json::Kind::UInt);
  EXPECT_EQ(hashed.find("x")->kind(), tes::json::Kind::Float);
  // The compact writer orders keys the same way when asked, and keeps the held order otherwise.
  EXPECT_EQ(tes::json::to_compact(doc, tes::json::MemberOrder::ByKey), tes::json::to_hash_text(doc));
  EXPECT_EQ(tes::json::to_compact(Value(Object{{"b", Value(1)}, {"a", Value(2)}})), R"({"b":1,"a":2})");
}

}  // namespace
