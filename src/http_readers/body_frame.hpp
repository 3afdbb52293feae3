#pragma once
// The frame every JSON request body of both HTTP servers passes before its route handler:
// the content-type test, the body limit, then the record read straight from the bytes
// with the path of a failing value. Each failure becomes a plain-text rejection with a
// fixed status. Nothing here knows the server, so HTTP/1.1 and HTTP/2 refuse alike.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/reader.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"

namespace tes::http_readers {

// Body limits, the length itself included: the local API sets none of its own and reads
// under the default.
inline constexpr std::size_t kLocalApiBodyLimit = 2uz * 1024 * 1024;
inline constexpr std::size_t kSessionBodyLimit = 64uz * 1024 * 1024;

inline constexpr std::string_view kNotJsonText = "Expected request with `Content-Type: application/json`";
inline constexpr std::string_view kTooLargeText = "Failed to buffer the request body: length limit exceeded";

// A refused request: its status and plain text.
struct Rejection {
  int status = 400;
  std::string text;
  friend bool operator==(const Rejection&, const Rejection&) = default;
};

// What the body frame takes from a request.
struct BodyRequest {
  std::optional<std::string_view> content_type;  // the first Content-Type header
  std::string_view bytes;
  // The transport stopped buffering past its own limit; `bytes` is only the start.
  bool too_large = false;
};
// The view lasts as long as the request.
BodyRequest body_request(const net::HttpRequest& request);

// application/json, or application/<anything>+json, parameters accepted and ignored;
// type, subtype and suffix compared without regard to case.
bool is_json_content_type(std::string_view value);

// The limit alone, for handlers that take the raw bytes (a body of exactly `limit` passes).
std::optional<Rejection> check_body_length(const BodyRequest& request, std::size_t limit);
// The content-type test, then the limit.
std::optional<Rejection> check_body(const BodyRequest& request, std::size_t limit);
// 400 for a connection that failed while the body was read, with the server's description.
Rejection unreadable_body(std::string_view description);
// 400 for a syntax error, 422 for a data error; the failing path in front of the message.
Rejection body_error(const json::ReadError& error);

template <class T>
using BodyResult = std::expected<T, json::ReadError>;

// The body entry: the whole text as a T (a record in either form, or a list of records);
// only blanks may follow it. Every level counts against the nesting budget, also inside
// values under undeclared keys, which are skipped.
template <class T>
BodyResult<T> parse_body(std::string_view bytes) {
  return records::read_document<T>(bytes, true);
}

// The whole frame: content type, limit, entry.
template <class T>
std::expected<T, Rejection> extract_body(const BodyRequest& request, std::size_t limit) {
  if (auto refused = check_body(request, limit)) return std::unexpected(std::move(*refused));
  auto read = parse_body<T>(request.bytes);
  if (!read) return std::unexpected(body_error(read.error()));
  return std::move(*read);
}

template <class T>
std::expected<T, Rejection> extract_body(const net::HttpRequest& request, std::size_t limit) {
  return extract_body<T>(body_request(request), limit);
}

}  // namespace tes::http_readers
