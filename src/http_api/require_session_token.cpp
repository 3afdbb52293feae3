/*
 * Guards a handler with a shared token: the wrapper extracts the token a request presents,
 * compares it with the expected one and either answers 401 or passes request and reply on.
 */
#include "http_api/require_session_token.hpp"

#include <string>
#include <utility>

#include "http_api/access_token.hpp"
#include "http_api/answers.hpp"
#include "net/http_message.hpp"
#include "util/percent.hpp"

namespace tes::http_api {

std::string presented_session_token(const net::HttpRequest& request) {
  if (auto bearer = bearer_token(request.header("authorization"))) return std::string(*bearer);
  auto query = request.query();
  if (!query) return {};
  std::string_view rest = *query;
  for (;;) {
    auto amp = rest.find('&');
    // Without a further '&', `amp` is npos and substr takes the whole rest. For "a=1&token=x%20y"
    // the second round yields "x y".
    auto pair = rest.substr(0, amp);
    // The interface URL-encodes the token, so the value is decoded before comparing.
    if (pair.starts_with("token=")) return percent_decode(pair.substr(6));
    if (amp == std::string_view::npos) return {};
    rest.remove_prefix(amp + 1);
  }
}

bool session_token_accepted(const net::HttpRequest& request, std::string_view expected) {
  // The empty check comes first because a request without a token presents the empty text, which
  // must not count as equal to an empty `expected`.
  return !expected.empty() && tokens_match(presented_session_token(request), expected);
}

net::Handler require_session_token(std::string expected, net::Handler next) {
  return [expected = std::move(expected), next = std::move(next)](net::HttpRequest request, net::Reply reply) {
    if (!session_token_accepted(request, expected)) return reply(error_answer(401, kSessionTokenRequired));
    next(std::move(request), std::move(reply));
  };
}

}  // namespace tes::http_api
