/*
 * Builds the servers' small responses and defines the field tables their records are written
 * through. An error text goes into an ErrorBody, becomes JSON by its table and leaves through
 * json_answer, which sets the content type.
 */
#include "http_api/answers.hpp"

#include <string>
#include <utility>

#include "net/http_message.hpp"
#include "records/field_table.hpp"

namespace tes::http_api {

// In these tables opt marks the std::optional members and req the others; the string is the
// field's name in the JSON.
TES_RECORD_TABLE(ErrorBody, req("error", &R::error));
TES_RECORD_TABLE(PingReply, req("status", &R::status), req("version", &R::version));
TES_RECORD_TABLE(AppSettingEntry, req("key", &R::key), opt("value", &R::value));
TES_RECORD_TABLE(SemanticHit, req("id", &R::id), req("title", &R::title), opt("summary", &R::summary),
                 req("score", &R::score));

net::HttpResponse json_answer(int status, std::string body) {
  net::HttpResponse res;
  res.status = status;
  res.headers.push_back({"Content-Type", std::string(kJsonType)});
  res.body = std::move(body);
  return res;
}

net::HttpResponse error_answer(int status, std::string_view text) {
  return json_answer(status, records::to_text(ErrorBody{std::string(text)}));
}

net::HttpResponse plain_answer(int status, std::string text) {
  net::HttpResponse res;
  res.status = status;
  res.headers.push_back({"Content-Type", std::string(kPlainType)});
  res.body = std::move(text);
  return res;
}

net::HttpResponse no_content() {
  net::HttpResponse res;
  // A 204 carries no body, so no content type is set.
  res.status = 204;
  return res;
}

}  // namespace tes::http_api
