#pragma once
// Answers of the HTTP servers: JSON bodies, the one error record {"error": text}, the
// plain-text rejections of the HTTP layer, and the small answer records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/write.hpp"
#include "net/http_message.hpp"
#include "records/graph_stats.hpp"

namespace tes::http_api {

inline constexpr std::string_view kJsonType = "application/json";
inline constexpr std::string_view kPlainType = "text/plain; charset=utf-8";

net::HttpResponse json_answer(int status, std::string body);
// {"error": text} with the given status.
net::HttpResponse error_answer(int status, std::string_view text);
// A rejection of the HTTP layer: plain text.
net::HttpResponse plain_answer(int status, std::string text);
// 204 with no body.
net::HttpResponse no_content();

struct ErrorBody {
  std::string error;
};

struct PingReply {
  std::string status;
  std::string version;
};

struct AppSettingEntry {
  std::string key;
  std::optional<std::string> value;
};

struct SemanticHit {
  std::string id;
  std::string title;
  std::optional<std::string> summary;
  float score = 0;
};

void write_error_body(json::Writer& w, const ErrorBody& r);
void write_ping_reply(json::Writer& w, const PingReply& r);
void write_app_setting_entry(json::Writer& w, const AppSettingEntry& r);
void write_graph_stats(json::Writer& w, const GraphStats& r);
// The score is written with the fewest digits that give back the same 32-bit float;
// null when it is not finite.
void write_semantic_hit(json::Writer& w, const SemanticHit& r);

// Compact JSON text of one record through its writer.
template <class Record, class Write>
std::string compact_text(const Record& record, Write write) {
  std::string out;
  json::Writer w(out);
  write(w, record);
  return out;
}

}  // namespace tes::http_api
