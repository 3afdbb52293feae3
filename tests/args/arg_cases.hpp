#pragma once
// Reading argument values from JSON text, as the dispatch layer gets them: a parsed
// value tree whose objects keep the members in the order written (the frame orders them).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/reader.hpp"
#include "records/field_table.hpp"

namespace tes::test {

// "ok" for a read record, otherwise the reader's error text.
template <class T>
std::string outcome(std::string_view text) {
  auto value = json::parse_value(text, json::KeyOrder::AsRead);
  if (!value) return "(bad test json) " + value.error().text();
  auto read = records::from_value<T>(*value);
  return read ? std::string("ok") : read.error();
}

// The record read from the text; the test fails when it is refused.
template <class T>
T decoded(std::string_view text) {
  auto value = json::parse_value(text, json::KeyOrder::AsRead);
  EXPECT_TRUE(value) << text;
  if (!value) return T{};
  auto read = records::from_value<T>(*value);
  EXPECT_TRUE(read) << text << ": " << read.error();
  return read ? std::move(*read) : T{};
}

struct ArgCase {
  std::string (*read)(std::string_view);
  const char* json;
  const char* want;  // "ok" or the error text
};

inline void check_cases(std::initializer_list<ArgCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(c.read(c.json), c.want);
  }
}

}  // namespace tes::test
