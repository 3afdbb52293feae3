/*
 * Decides whether a request body may be read as JSON and turns each refusal into a status and a
 * text. A Content-Type value is walked from left to right by a small cursor that gives up at the
 * first part that does not fit. The content type is tested before the length, so a request that
 * fails both gets 415, not 413.
 */
#include "http_readers/body_frame.hpp"

#include <cstddef>
#include <optional>
#include <string>

#include "json/reader.hpp"
#include "net/http_message.hpp"

namespace tes::http_readers {

namespace {

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A media type read left to right; each step leaves `rest` behind what it took.
struct MediaTypeText {
  std::string_view rest;

  void skip_blanks() {
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  }
  // Takes the longest run of token characters; an empty result means that none stood here and
  // nothing was taken.
  std::string_view token() {
    std::size_t n = 0;
    while (n < rest.size() && is_token_char(rest[n])) ++n;
    auto t = rest.substr(0, n);
    rest.remove_prefix(n);
    return t;
  }
  bool take(char c) {
    if (rest.empty() || rest.front() != c) return false;
    rest.remove_prefix(1);
    return true;
  }
  // A backslash takes the next character with it, so an escaped quote does not end the string;
  // text that runs out before the closing quote is refused.
  bool quoted_string() {
    if (!take('"')) return false;
    while (!rest.empty()) {
      char c = rest.front();
      rest.remove_prefix(1);
      if (c == '"') return true;
      if (c == '\\') {
        if (rest.empty()) return false;
        rest.remove_prefix(1);
      }
    }
    return false;
  }
  // `;` name=value pairs up to the end; an empty parameter (`;;`, a trailing `;`) is let by.
  bool parameters() {
    while (true) {
      skip_blanks();
      if (rest.empty()) return true;
      if (!take(';')) return false;
      skip_blanks();
      if (rest.empty() || rest.front() == ';') continue;
      // No blanks are let by around `=`: `a=b` passes, `a =b`, `a= b` and `a=` do not.
      if (token().empty() || !take('=')) return false;
      if (!rest.empty() && rest.front() == '"') {
        if (!quoted_string()) return false;
      } else if (token().empty()) {
        return false;
      }
    }
  }
};

}  // namespace

BodyRequest body_request(const net::HttpRequest& request) {
  BodyRequest out;
  if (const std::string* type = request.header("content-type")) out.content_type = *type;
  out.bytes = request.body;
  out.too_large = request.body_too_large;
  return out;
}

bool is_json_content_type(std::string_view value) {
  // Tab is the only control character let through; bytes from 0x7F up are refused too, even inside
  // a quoted string.
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if (c != '\t' && (u < 0x20 || u > 0x7E)) return false;
  }
  MediaTypeText text{value};
  text.skip_blanks();
  std::string_view type = text.token();
  if (type.empty() || !text.take('/')) return false;
  std::string_view subtype = text.token();
  if (subtype.empty() || !text.parameters()) return false;
  if (!net::iequals(type, "application")) return false;
  if (net::iequals(subtype, "json")) return true;
  // The last `+` counts: `vnd.api+json` leaves `json` and passes, `a+json+xml` leaves `xml` and
  // does not.
  auto plus = subtype.rfind('+');
  return plus != std::string_view::npos && net::iequals(subtype.substr(plus + 1), "json");
}

std::optional<Rejection> check_body_length(const BodyRequest& request, std::size_t limit) {
  // The flag is needed beside the size: `bytes` may then be a cut-off start that is shorter than
  // `limit`.
  if (request.too_large || request.bytes.size() > limit) return Rejection{413, std::string(kTooLargeText)};
  return std::nullopt;
}

std::optional<Rejection> check_body(const BodyRequest& request, std::size_t limit) {
  if (!request.content_type || !is_json_content_type(*request.content_type))
    return Rejection{415, std::string(kNotJsonText)};
  return check_body_length(request, limit);
}

Rejection unreadable_body(std::string_view description) {
  return {400, "Failed to buffer the request body: " + std::string(description)};
}

Rejection body_error(const json::ReadError& error) {
  if (error.error_class == json::ErrorClass::Syntax)
    return {400, "Failed to parse the request body as JSON: " + error.display()};
  return {422, "Failed to deserialize the JSON body into the target type: " + error.display()};
}

}  // namespace tes::http_readers
