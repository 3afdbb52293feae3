#include "http_api/answers.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tes::http_api {

net::HttpResponse json_answer(int status, std::string body) {
  net::HttpResponse res;
  res.status = status;
  res.headers.push_back({"Content-Type", std::string(kJsonType)});
  res.body = std::move(body);
  return res;
}

net::HttpResponse error_answer(int status, std::string_view text) {
  return json_answer(status, compact_text(ErrorBody{std::string(text)}, write_error_body));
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
  res.status = 204;
  return res;
}

void write_error_body(json::Writer& w, const ErrorBody& r) {
  w.begin_object();
  w.key("error");
  w.string(r.error);
  w.end_object();
}

void write_ping_reply(json::Writer& w, const PingReply& r) {
  w.begin_object();
  w.key("status");
  w.string(r.status);
  w.key("version");
  w.string(r.version);
  w.end_object();
}

void write_app_setting_entry(json::Writer& w, const AppSettingEntry& r) {
  w.begin_object();
  w.key("key");
  w.string(r.key);
  w.key("value");
  if (r.value) w.string(*r.value);
  else w.null();
  w.end_object();
}

void write_graph_stats(json::Writer& w, const GraphStats& r) {
  w.begin_object();
  w.key("nodes");
  w.i64(r.nodes);
  w.key("edges");
  w.i64(r.edges);
  w.key("regions");
  w.i64(r.regions);
  w.key("links");
  w.i64(r.links);
  w.key("media");
  w.i64(r.media);
  w.end_object();
}

void write_semantic_hit(json::Writer& w, const SemanticHit& r) {
  w.begin_object();
  w.key("id");
  w.string(r.id);
  w.key("title");
  w.string(r.title);
  w.key("summary");
  if (r.summary) w.string(*r.summary);
  else w.null();
  w.key("score");
  if (!std::isfinite(r.score)) {
    w.null();
  } else {
    // The shortest digits of the float, laid out as the writer lays out any number.
    char digits[64];
    auto end = std::to_chars(digits, digits + sizeof digits - 1, r.score).ptr;
    *end = '\0';
    w.f64(std::strtod(digits, nullptr));
  }
  w.end_object();
}

}  // namespace tes::http_api
