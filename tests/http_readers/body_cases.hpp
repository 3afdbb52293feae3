#pragma once
// Helpers for the body reader tests: a JSON body through the whole frame of the local API.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "http_readers/body_frame.hpp"

namespace tes::http_readers::testing {

inline BodyRequest json_body(std::string_view bytes) {
  return BodyRequest{std::string_view("application/json"), bytes, false};
}

// The rejection's status and text, or "read" when the body was read.
template <class T>
std::string outcome_of(std::string_view bytes) {
  auto r = extract_body<T>(json_body(bytes), kLocalApiBodyLimit);
  if (r) return "read";
  return std::to_string(r.error().status) + " " + r.error().text;
}

template <class T>
T read_ok(std::string_view bytes) {
  auto r = extract_body<T>(json_body(bytes), kLocalApiBodyLimit);
  EXPECT_TRUE(r) << bytes << " -> " << (r ? "" : r.error().text);
  return r ? std::move(*r) : T{};
}

inline constexpr std::string_view kData = "422 Failed to deserialize the JSON body into the target type: ";
inline constexpr std::string_view kSyntax = "400 Failed to parse the request body as JSON: ";

inline std::string unfit(std::string_view display) { return std::string(kData) + std::string(display); }
inline std::string malformed(std::string_view display) { return std::string(kSyntax) + std::string(display); }

}  // namespace tes::http_readers::testing
