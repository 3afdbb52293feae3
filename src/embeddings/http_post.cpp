/*
 * Sends one JSON POST through libcurl and returns the status and body, or an error text that
 * starts with the kind of failure or the URL. Each call checks the bearer, makes sure the library
 * is set up, builds its own handle and header list, and blocks until the transfer ends. No handle
 * is shared between calls, so threads can post side by side.
 */
#include "embeddings/http_post.hpp"

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "util/result.hpp"

namespace tes {
namespace {

void init_curl_once() {
  // Global setup must come before the first handle; call_once makes threads that arrive together
  // wait until it is done.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyCloser {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListCloser {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* target) {
  // libcurl may deliver the body in several pieces, without a terminating zero, so each is
  // appended by length. Returning any other number than the bytes received would abort the
  // transfer.
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// The kind of a failed exchange, named as the rest of the program reports it.
std::string_view failure_kind(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "Dns Failed";
    case CURLE_COULDNT_CONNECT:
      return "Connection Failed";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "Bad URL";
    case CURLE_TOO_MANY_REDIRECTS:
      return "Too Many Redirects";
    case CURLE_OPERATION_TIMEDOUT:
      return "Timed Out";
    default:
      return "Io";
  }
}

// A header value may hold visible characters, blanks and tabs only.
bool is_header_value(std::string_view value) {
  // Read as unsigned, bytes from 0x80 up pass instead of counting as negative. A line break is
  // refused, since it would end the header early and start another.
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  return true;
}

}  // namespace

Result<HttpAnswer> http_post_json(const std::string& url, std::string_view body, std::string_view bearer,
                                  HttpTimeouts timeouts) {
  if (!is_header_value(bearer)) return fail("Bad Header: invalid header value");
  init_curl_once();
  std::unique_ptr<CURL, EasyCloser> easy(curl_easy_init());
  if (!easy) return fail("Io: could not start the HTTP client");

  std::unique_ptr<curl_slist, ListCloser> headers;
  // The append returns the head of the list, so ownership is released to it and taken back from
  // its result. libcurl copies the line, which may be a temporary.
  auto add_header = [&](const std::string& line) { headers.reset(curl_slist_append(headers.release(), line.c_str())); };
  add_header("Content-Type: application/json");
  add_header("Expect:");  // send the body at once, without waiting for 100-continue
  if (!bearer.empty()) add_header("Authorization: Bearer " + std::string(bearer));
  if (!headers) return fail("Io: out of memory");

  HttpAnswer answer;
  char detail[CURL_ERROR_SIZE] = {0};
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Other schemes are refused, on redirects as well, and end as "Bad URL".
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // libcurl keeps only this pointer, so `body` must live until the transfer ends. The size is set
  // separately because a string_view need not end in a zero.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  if (timeouts.connect.count() > 0)
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  if (timeouts.total.count() > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));

  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    std::string text(failure_kind(code));
    text += ": ";
    // libcurl may leave the detail buffer empty; the general text for the code then stands in.
    text += detail[0] != '\0' ? detail : curl_easy_strerror(code);
    return fail(std::move(text));
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
  // To libcurl an exchange answered with 404 still succeeded, so the status needs its own check.
  if (answer.status >= 400) return fail(url + ": status code " + std::to_string(answer.status));
  return answer;
}

}  // namespace tes
