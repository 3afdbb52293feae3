/*
 * Pins the JSON reader's grammar through parse_value: which texts are refused, with which message
 * and at which position, and which are accepted. The table covers the refusals one by one, and a
 * list of well-formed texts covers the opposite side. The last test puts each byte value at each
 * place of a string and works out the expected result by rule instead of from a table. Positions
 * are part of the contract, so a reader that finds the same fault one byte later fails here.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "json/reader.hpp"

namespace {

using tes::json::ErrorClass;
using tes::json::parse_value;

// One refused text and its expected error. The text is a std::string, which allows a row to
// compute its input, such as the run of 128 brackets.
struct SyntaxCase {
  std::string text;
  const char* message;
  std::size_t line;
  // Counted in bytes from 1. It is 0 when no byte of the line has been read, as for the empty text
  // or a text that ends in a line feed.
  std::size_t column;
};

// As many closing as opening brackets, so the text is well formed and only its depth can make it
// fail.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Every syntax message, with the position it must carry (the offending byte counted; at
// the end of the text every byte of the last line).
const SyntaxCase kSyntax[] = {
    {"[1,2", "EOF while parsing a list", 1, 4},
    {"[", "EOF while parsing a list", 1, 1},
    {"[1 ", "EOF while parsing a list", 1, 3},
    {"{", "EOF while parsing an object", 1, 1},
    {"{\"a\"", "EOF while parsing an object", 1, 4},
    {"{\"a\":1", "EOF while parsing an object", 1, 6},
    {"\"abc", "EOF while parsing a string", 1, 4},
    {"\"a\\", "EOF while parsing a string", 1, 3},
    {"\"\\u12", "EOF while parsing a string", 1, 5},
    {"", "EOF while parsing a value", 1, 0},
    {"   ", "EOF while parsing a value", 1, 3},
    {"[1,", "EOF while parsing a value", 1, 3},
    {"{\"a\":", "EOF while parsing a value", 1, 5},
    {"{\"a\":1,", "EOF while parsing a value", 1, 7},
    {"tru", "EOF while parsing a value", 1, 3},
    {"{\"a\" 1}", "expected `:`", 1, 6},
    {"[1 2]", "expected `,` or `]`", 1, 4},
    {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 1, 8},
    {"nulx", "expected ident", 1, 4},
    {"[falze]", "expected ident", 1, 5},
    {"tRue", "expected ident", 1, 2},
    {"[x]", "expected value", 1, 2},
    {"\xEF\xBB\xBF{}", "expected value", 1, 1},
    {"{\"a\":+1}", "expected value", 1, 6},
    {"\"\\q\"", "invalid escape", 1, 3},
    {"\"\\U0041\"", "invalid escape", 1, 3},
    {"-", "invalid number", 1, 1},
    {"-a", "invalid number", 1, 2},
    {"01", "invalid number", 1, 2},
    {"[-01]", "invalid number", 1, 4},
    {"1.", "invalid number", 1, 2},
    {"1.x", "invalid number", 1, 3},
    {"1e", "invalid number", 1, 2},
    {"1e+", "invalid number", 1, 3},
    {"[1ex]", "invalid number", 1, 4},
    {"1e400", "number out of range", 1, 5},
    {"[-1.5e308888]", "number out of range", 1, 12},
    {"\"\xFF\"", "invalid unicode code point", 1, 2},
    {"\"\xC3\x28\"", "invalid unicode code point", 1, 3},
    {"\"\xC0\xAF\"", "invalid unicode code point", 1, 2},
    {"\"\xED\xA0\x80\"", "invalid unicode code point", 1, 3},
    {"\"\\udc00\"", "invalid unicode code point", 1, 7},
    {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
    {"[\"\x01\"]", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
    {"{1:2}", "key must be a string", 1, 2},
    {"{\"a\":1,2}", "key must be a string", 1, 8},
    {"{,}", "key must be a string", 1, 2},
    {"\"\\ud800\"", "lone leading surrogate in hex escape", 1, 8},
    {"\"\\ud800\\n\"", "lone leading surrogate in hex escape", 1, 9},
    {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape", 1, 13},
    {"[1,]", "trailing comma", 1, 4},
    {"{\"a\":1,}", "trailing comma", 1, 8},
    {"[1, \n ]", "trailing comma", 2, 2},
    {"1 2", "trailing characters", 1, 3},
    {"{} x", "trailing characters", 1, 4},
    {"\"\\u12x4\"", "unexpected end of hex escape", 1, 6},
    {std::string(128, '['), "recursion limit exceeded", 1, 128},
    // Lines count from 1 and restart the column after each line feed; a multi-byte
    // character counts as its bytes.
    {"{\n  \"a\": 1,\n  \"b\" 2\n}", "expected `:`", 3, 7},
    {"[\"\xC3\xA9\", x]", "expected value", 1, 8},
    {"\n\n[1,\n", "EOF while parsing a value", 4, 0},
};

TEST(JsonReaderSyntax, EveryMessageWithItsPosition) {
  for (const auto& c : kSyntax) {
    SCOPED_TRACE(c.text);
    auto result = parse_value(c.text);
    // Asserted before error() is used, so that an accepted text ends the test here.
    ASSERT_FALSE(result.has_value());
    const auto& err = result.error();
    EXPECT_EQ(err.error_class, ErrorClass::Syntax);
    EXPECT_EQ(err.message, c.message);
    EXPECT_EQ(err.line, c.line);
    EXPECT_EQ(err.column, c.column);
  }
}

// text() joins the message and the position, and keeps column 0 as it is.
TEST(JsonReaderSyntax, ErrorDisplayFormsThePositionSuffix) {
  auto result = parse_value("");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "EOF while parsing a value at line 1 column 0");
  // A byte order mark is not skipped; it is refused at its first byte like any other wrong start
  // of a value.
  result = parse_value("\xEF\xBB\xBF{}");
  EXPECT_EQ(result.error().text(), "expected value at line 1 column 1");
}

// Keeps the accepted side of the grammar open: negative zero, either case of the exponent letter,
// signed exponents, a surrogate pair written as escapes, the same character as raw bytes, and
// blanks, tabs and line ends around the tokens.
TEST(JsonReaderSyntax, WellFormedTextsAreRead) {
  const char* texts[] = {
      "null",
      " true ",
      "false",
      "0",
      "-0",
      "12",
      "-12",
      "1.5",
      "1e5",
      "1E-5",
      "-0.0e+0",
      "\"\"",
      "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
      "\"\\ud83d\\ude00\"",
      "\"\xF0\x9F\x98\x80\"",
      "[]",
      "{}",
      "[1,[2,{}],{\"a\":[]}]",
      "\r\n\t{\"a\" : 1 , \"b\" :[ ] }\n",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    // The streamed part runs only when the check fails, so the second parse asks for an error only
    // when there is one.
    EXPECT_TRUE(parse_value(t).has_value()) << parse_value(t).error().text();
  }
  // The deepest nesting accepted; the table above refuses the 128th open bracket.
  EXPECT_TRUE(parse_value(nested_arrays(127)).has_value());
}

// Any byte at any place of a longer string, beside plain bytes, is read as it is on its own:
// kept, or refused at its own column.
TEST(JsonReaderSyntax, EveryByteAtEveryPlaceOfAString) {
  // The counter is an int because an 8-bit one would wrap round before reaching 256 and the loop
  // would not end.
  for (int c = 0; c < 256; ++c)
    for (std::size_t at = 0; at < 20; ++at) {
      std::string in(20, 'x');
      in[at] = static_cast<char>(c);
      SCOPED_TRACE(testing::Message() << c << " at " << at);
      auto result = parse_value("\"" + in + "\"");
      // Stays null for bytes that must be kept: 0x20 to 0x7F without the quote and the backslash.
      const char* message = nullptr;
      std::size_t column = at + 2;  // the byte's own (after the opening quote)
      if (c < 0x20) {
        message = "control character (\\u0000-\\u001F) found while parsing a string";
      } else if (c == '"') {
        // The byte closes the string early, and the next one is already too much. At place 19 that
        // next byte is the real closing quote, in column 22.
        message = "trailing characters";
        column = at + 3;
      } else if (c == '\\') {
        // It escapes the 'x' after it, or the closing quote at the end.
        message = at + 1 < in.size() ? "invalid escape" : "EOF while parsing a string";
        // The column of the byte behind the backslash. At place 19 that is the closing quote,
        // which is also the last byte of the text, so the rule for an early end gives the same 22.
        column = at + 3;
      } else if (c >= 0x80) {
        // 0x80 to 0xBF only continue a character, and 0xC0, 0xC1 and 0xF5 upward cannot start one,
        // so these fail at their own column.
        message = "invalid unicode code point";
        if (c >= 0xC2 && c <= 0xF4) column = at + 3;  // a lead byte: the 'x' after it is wrong
      }
      if (!message) {
        ASSERT_TRUE(result.has_value()) << result.error().text();
        // Also compares the content, since a byte could be accepted and still be changed or
        // dropped.
        EXPECT_EQ(*result->as_string(), in);
        continue;
      }
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message, message);
      EXPECT_EQ(result.error().column, column);
    }
  // A two-byte character and an escape anywhere are read whole.
  for (std::size_t at = 0; at < 20; ++at) {
    SCOPED_TRACE(at);
    // The plain parts add up to 19 bytes around the two-byte character, which shifts it through
    // the string. The first part is repeated behind the \n escape, so plain bytes are also read
    // after an escape.
    const std::string before(at, 'x');
    const std::string after(19 - at, 'x');
    auto result = parse_value("\"" + before + "\xC3\xA9" + after + "\\n" + before + "\"");
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(*result->as_string(), before + "\xC3\xA9" + after + "\n" + before);
  }
}

}  // namespace
