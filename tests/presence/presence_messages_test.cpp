/*
 * Checks what peers get to read over presence: the colour derived from an id, the welcome text and
 * the stamped form of a message. Stamping parses the sender's JSON object, puts the given id and
 * colour in place of its own, and writes it back compactly with sorted keys. Text that is no
 * object, or that breaks the size or nesting limit, gives nullopt. Two helpers build inputs that
 * land exactly on those limits.
 */
#include "session/presence_messages.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tes::session {
namespace {

constexpr std::string_view kId = "00000000-0000-4000-8000-000000000000";
constexpr std::string_view kColor = "#e0934e";

TEST(PresenceMessages, ColourComesFromTheIdHash) {
  struct Case {
    std::string_view id, color;
  };
  for (auto [id, color] : {Case{kId, "#e0934e"}, Case{"123e4567-e89b-42d3-a456-426614174000", "#56c2c2"},
                           Case{"ffffffff-ffff-4fff-bfff-ffffffffffff", "#b0b04e"}, Case{"", "#e0566a"}})
    EXPECT_EQ(presence_color(id), color) << id;
}

TEST(PresenceMessages, WelcomeIsCompactWithIdFirst) {
  const std::string welcome = presence_welcome(kId);
  EXPECT_EQ(welcome, R"({"id":"00000000-0000-4000-8000-000000000000","type":"welcome"})");
  // 7 bytes before the id, 36 of id and 19 after it.
  EXPECT_EQ(welcome.size(), 62u);
}

// An object holding one string member, `size` bytes in all.
std::string object_of_size(std::size_t size) {
  const std::string frame = R"({"p":""})";
  // The empty frame is 8 bytes, so a size of 20 takes 12 letters. A size below 8 would wrap the
  // unsigned subtraction around.
  return R"({"p":")" + std::string(size - frame.size(), 'x') + R"("})";
}

// Needs at least one level, since levels - 1 is unsigned; nested(3) gives an object holding [[]].
std::string nested(std::size_t levels) {
  // One object level, then arrays inside it.
  return "{\"k\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

// Keys are sorted inside nested objects too, and of a repeated key the last value wins: n is 1,
// then 2, and comes out as 2.
TEST(PresenceMessages, StampingSetsIdAndColourAndOrdersKeys) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {R"({"y":2,"x":1,"id":"fake","color":"#000","name":"N","sel":["a"],"marquee":null})",
       R"({"color":"#e0934e","id":"00000000-0000-4000-8000-000000000000","marquee":null,"name":"N","sel":["a"],"x":1,"y":2})"},
      {R"({"k":{"b":1,"a":[{"d":0,"c":1}]},"n":1,"n":2})",
       R"({"color":"#e0934e","id":"00000000-0000-4000-8000-000000000000","k":{"a":[{"c":1,"d":0}],"b":1},"n":2})"},
      // Numbers keep their kind and value; strings their content.
      {" {\"i\":-3,\"f\":1.0,\"e\":1e2,\"u\":18446744073709551615,\"s\":\"\\\"\\u00e9\"} ",
       "{\"color\":\"#e0934e\",\"e\":100.0,\"f\":1.0,\"i\":-3,\"id\":\"00000000-0000-4000-8000-000000000000\","
       "\"s\":\"\\\"\xc3\xa9\",\"u\":18446744073709551615}"},
      {"{}", R"({"color":"#e0934e","id":"00000000-0000-4000-8000-000000000000"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(stamp_presence_message(c.in, kId, kColor), c.out) << c.in;
}

TEST(PresenceMessages, WhatIsNoObjectOrTooLongIsDropped) {
  for (std::string text : {"[1,2]", "5", "\"s\"", "true", "false", "null", R"({"a":1} x)", "{", "", "{\"a\":1,}"})
    EXPECT_EQ(stamp_presence_message(text, kId, kColor), std::nullopt) << text;
  EXPECT_TRUE(stamp_presence_message(object_of_size(kPresenceMessageLimit), kId, kColor));
  EXPECT_FALSE(stamp_presence_message(object_of_size(kPresenceMessageLimit + 1), kId, kColor));
  // The reader's nesting budget: 127 open levels pass, the 128th is refused.
  EXPECT_TRUE(stamp_presence_message(nested(127), kId, kColor));
  EXPECT_FALSE(stamp_presence_message(nested(128), kId, kColor));
}

}  // namespace
}  // namespace tes::session
