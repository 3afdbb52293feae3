/*
 * Looks up headers, splits request targets, marks file answers inert and delivers each response
 * through its Reply. Both header lookups share one linear search that ignores ASCII case and
 * returns the first match. A Reply holds its sink until it is called, overwritten or destroyed,
 * and an unused sink then gets a 500.
 */
#include "net/http_message.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tes::net {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool runs_as_page(std::string_view content_type) {
  std::string type;
  // Parameters, blanks and case are dropped: "Text/HTML; charset=utf-8" becomes "text/html".
  for (char c : content_type.substr(0, content_type.find(';')))
    if (c != ' ' && c != '\t') type += c >= 'A' && c <= 'Z' ? char(c + 32) : c;
  return type.empty() || type == "text/html" || type == "text/xml" || type == "application/xml" || type == "text/xsl" ||
         type.ends_with("+xml");
}

void make_file_answer_inert(HttpResponse& response) {
  if (!response.header("x-content-type-options")) response.headers.push_back({"X-Content-Type-Options", "nosniff"});
  // Looked up only after the push above, which may reallocate the headers and leave an earlier
  // pointer dangling.
  const std::string* type = response.header("content-type");
  if (runs_as_page(type ? *type : "") && !response.header("content-security-policy"))
    response.headers.push_back({"Content-Security-Policy", "sandbox"});
}

namespace {
HttpResponse answer_500() {
  HttpResponse r;
  r.status = 500;
  return r;
}

const std::string* find_header(const std::vector<Header>& headers, std::string_view name) {
  for (auto& h : headers)
    if (iequals(h.name, name)) return &h.value;
  return nullptr;
}
}  // namespace

std::string_view HttpRequest::path() const {
  std::string_view t = target;
  return t.substr(0, t.find('?'));
}

// "/a?" gives an empty view, "/a" gives nullopt; the view points into target and must not outlive
// it.
std::optional<std::string_view> HttpRequest::query() const {
  std::string_view t = target;
  auto q = t.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  return t.substr(q + 1);
}

const std::string* HttpRequest::header(std::string_view name) const { return find_header(headers, name); }

const std::string* HttpResponse::header(std::string_view name) const { return find_header(headers, name); }

Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    if (sink_) sink_(answer_500());
    sink_ = std::move(other.sink_);
    // A moved-from function is in an unspecified state, so clear it or the other destructor might
    // answer too.
    other.sink_ = nullptr;
  }
  return *this;
}

Reply::~Reply() {
  if (sink_) sink_(answer_500());
}

void Reply::operator()(HttpResponse response) {
  if (!sink_) return;
  // Emptying sink_ before the call makes a second call do nothing and keeps the destructor from
  // sending a 500.
  auto sink = std::move(sink_);
  sink_ = nullptr;
  sink(std::move(response));
}

}  // namespace tes::net
