#pragma once
// Answers of the HTTP servers: JSON bodies, the one error record {"error": text}, the
// plain-text rejections of the HTTP layer, and the small answer records, each written
// through its field table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_message.hpp"
#include "records/field_table.hpp"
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
  static const records::Table<ErrorBody>& table();
};

struct PingReply {
  std::string status;
  std::string version;
  static const records::Table<PingReply>& table();
};

struct AppSettingEntry {
  std::string key;
  std::optional<std::string> value;
  static const records::Table<AppSettingEntry>& table();
};

// The score is written with the fewest digits that give back the same 32-bit float; null
// when it is not finite.
struct SemanticHit {
  std::string id;
  std::string title;
  std::optional<std::string> summary;
  float score = 0;
  static const records::Table<SemanticHit>& table();
};

}  // namespace tes::http_api
