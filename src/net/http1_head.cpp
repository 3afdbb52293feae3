/*
 * Builds the head of an HTTP/1.x answer by hand at the end of the output string. A screening pass
 * runs before the buffer is touched, so a refused answer leaves it unchanged. The exact size is
 * then summed and the same parts are copied in order; sum and copies must agree byte for byte.
 */
#include "net/http1_head.hpp"

#include <charconv>
#include <cstring>
#include <string_view>

#include <boost/beast/http/status.hpp>
#include <vector>
#include "net/http_message.hpp"

namespace tes::net::detail {

namespace {

// Longest field name or value the general writer takes.
constexpr std::size_t kLongestPart = 65533;

// Values go out without surrounding blanks.
std::string_view trimmed(std::string_view v) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!v.empty() && blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && blank(v.back())) v.remove_suffix(1);
  return v;
}

bool set_by_framing(std::string_view name) {
  return iequals(name, "connection") || iequals(name, "content-length") || iequals(name, "transfer-encoding");
}

bool writable_as_given(int status, const std::vector<Header>& headers, std::size_t body_size) {
  // Three digits exactly, so that each digit computed for the status line is a single character.
  if (status < 100 || status > 999) return false;
  // The general writer refuses a body on these.
  if (body_size > 0 && (status == 204 || status == 304)) return false;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const Header& h = headers[i];
    // The value is measured before trimming, so surrounding blanks count towards the bound.
    if (h.name.size() > kLongestPart || h.value.size() > kLongestPart || set_by_framing(h.name)) return false;
    // Repeated names would be moved next to each other.
    for (std::size_t j = 0; j < i; ++j)
      if (iequals(headers[j].name, h.name)) return false;
  }
  return true;
}

}  // namespace

bool append_answer_head(std::string& out, unsigned version, bool keep_alive, int status,
                        const std::vector<Header>& headers, std::size_t body_size) {
  if (!writable_as_given(status, headers, body_size)) return false;
  namespace http = boost::beast::http;
  const auto code = static_cast<unsigned>(status);
  char line[] = "HTTP/x.y 000 ";
  // Version 11 gives "1.1" and 10 gives "1.0".
  line[5] = static_cast<char>('0' + version / 10);
  line[7] = static_cast<char>('0' + version % 10);
  line[9] = static_cast<char>('0' + code / 100);
  line[10] = static_cast<char>('0' + code / 10 % 10);
  line[11] = static_cast<char>('0' + code % 10);
  const auto reason = http::obsolete_reason(static_cast<http::status>(code));
  std::string_view connection;
  // HTTP/1.1 keeps connections open by default and 1.0 closes them, so the field is written only
  // to depart from that default.
  if (version < 11 && keep_alive) connection = "Connection: keep-alive\r\n";
  if (version >= 11 && !keep_alive) connection = "Connection: close\r\n";
  // A 64-bit size has at most 20 digits, so the conversion cannot run out of room.
  char digits[24];
  const auto length = std::string_view(digits, std::to_chars(digits, digits + sizeof digits, body_size).ptr);
  constexpr std::string_view kLength = "Content-Length: ";

  // Sized once, then filled.
  std::size_t size = sizeof line - 1 + reason.size() + 2 + connection.size() + kLength.size() + length.size() + 4;
  // The 4 covers ": " and the line end: "Server" with " tes " takes 6 + 4 + 3 = 13 bytes.
  for (const Header& h : headers) size += h.name.size() + 4 + trimmed(h.value).size();
  const std::size_t start = out.size();
  out.resize(start + size);
  // Taken after the resize, which may move the buffer.
  char* at = out.data() + start;
  auto put = [&at](std::string_view part) {
    if (part.empty()) return;  // an empty view may hold no pointer, which memcpy must not get
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  };
  put({line, sizeof line - 1});
  put({reason.data(), reason.size()});
  put("\r\n");
  for (const Header& h : headers) {
    put(h.name);
    put(": ");
    put(trimmed(h.value));
    put("\r\n");
  }
  put(connection);
  put(kLength);
  put(length);
  // Ends the length line, then adds the empty line that closes the head.
  put("\r\n\r\n");
  return true;
}

}  // namespace tes::net::detail
