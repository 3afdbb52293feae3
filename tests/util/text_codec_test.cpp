/*
 * Runs tables of byte strings through the UTF-8 and percent decoders. Each UTF-8 row fixes three
 * answers together: whether the input is valid, its lossy text and the message for its first
 * fault. Each percent row sets the lenient result beside the strict one, where nullopt means
 * refusal.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "util/percent.hpp"
#include "util/utf8.hpp"

namespace tes {
namespace {

TEST(Utf8, ValidityAndLossyDecoding) {
  // U+FFFD, the replacement character, as its three UTF-8 bytes.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    bool valid;
    std::string lossy;
    std::optional<std::string> error;
  };
  // Lossy output has one replacement per maximal broken piece: F1 80 80 could still begin a
  // character and gives one, while E0 80 never could and gives two. That is also why E0 80 at the
  // end counts as invalid, not incomplete. The index counts bytes, so an é before the fault adds
  // two.
  const Case cases[] = {
      {"", true, "", std::nullopt},
      {"plain", true, "plain", std::nullopt},
      {"h\xC3\xA9llo \xE2\x80\x94 \xF0\x9F\x98\x80", true, "h\xC3\xA9llo \xE2\x80\x94 \xF0\x9F\x98\x80", std::nullopt},
      {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF", std::nullopt},                                  // U+10FFFF
      {"\xC0\xAF", false, r + r, "invalid utf-8 sequence of 1 bytes from index 0"},                  // overlong slash
      {"\xE0\x80\xAF", false, r + r + r, "invalid utf-8 sequence of 1 bytes from index 0"},          // overlong
      {"\xED\xA0\x80", false, r + r + r, "invalid utf-8 sequence of 1 bytes from index 0"},          // surrogate
      {"\xF4\x90\x80\x80", false, r + r + r + r, "invalid utf-8 sequence of 1 bytes from index 0"},  // past U+10FFFF
      {"h\xC3", false, "h" + r, "incomplete utf-8 byte sequence from index 1"},                      // cut at the end
      {"\xE2\x80", false, r, "incomplete utf-8 byte sequence from index 0"},  // one maximal start
      {"ok\xFF", false, "ok" + r, "invalid utf-8 sequence of 1 bytes from index 2"},
      // Past a long run of plain bytes the index still counts from the start.
      {"sixteen plain by\xFF", false, "sixteen plain by" + r, "invalid utf-8 sequence of 1 bytes from index 16"},
      {"nine byte\xC3", false, "nine byte" + r, "incomplete utf-8 byte sequence from index 9"},
      {"eight by\xC3\xA9 then \xE0\x80", false, "eight by\xC3\xA9 then " + r + r,
       "invalid utf-8 sequence of 1 bytes from index 16"},
      // The standard example of maximal subparts.
      {"a\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", false, "a" + r + r + r + "b" + r + "c" + r + r + "d",
       "invalid utf-8 sequence of 3 bytes from index 1"},
  };
  for (const auto& c : cases) {
    // PrintToString escapes the raw bytes, which keeps a failure message readable for broken
    // input.
    EXPECT_EQ(is_utf8(c.in), c.valid) << testing::PrintToString(c.in);
    EXPECT_EQ(utf8_lossy(c.in), c.lossy) << testing::PrintToString(c.in);
    EXPECT_EQ(utf8_error(c.in), c.error) << testing::PrintToString(c.in);
  }
}

TEST(PercentDecode, LenientAndStrict) {
  struct Case {
    std::string in;
    std::string lenient;
    std::optional<std::string> strict;
  };
  // A plus sign stays a plus in both modes. Lenient decoding keeps a bad percent sign and resumes
  // at the next character, so in "%%41" the second one still starts an escape and gives "%A".
  const Case cases[] = {
      {"a%20b+c", "a b+c", "a b+c"},  {"%2f%2F%41", "//A", "//A"}, {"%00", std::string(1, '\0'), std::string(1, '\0')},
      {"100%", "100%", std::nullopt}, {"%4", "%4", std::nullopt},  {"%zz%41", "%zzA", std::nullopt},
      {"%%41", "%A", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_decode(c.in), c.lenient) << c.in;
    EXPECT_EQ(percent_decode_strict(c.in), c.strict) << c.in;
  }
}

}  // namespace
}  // namespace tes
