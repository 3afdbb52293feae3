/*
 * Builds the JSON texts presence peers receive: the welcome naming a peer's id, and each peer's
 * own message, parsed, given the server's id and colour for that peer, and written out again.
 */
#include "session/presence_messages.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/write.hpp"

namespace tes::session {

std::string_view presence_color(std::string_view peer_id) {
  std::uint32_t h = 0;
  // The unsigned byte keeps values from 128 up from turning negative. "ab" gives 97 * 31 + 98 =
  // 3105, and 3105 % 8 picks entry 1.
  for (unsigned char b : peer_id) h = h * 31u + b;
  return kPresencePalette[h % kPresencePalette.size()];
}

std::string presence_welcome(std::string_view peer_id) {
  std::string out;
  json::Writer w(out);
  w.begin_object();
  w.key("id");
  w.string(peer_id);
  w.key("type");
  w.string("welcome");
  w.end_object();
  return out;
}

namespace {

void set_member(json::Object& members, std::string_view key, std::string_view text) {
  for (auto& [k, v] : members)
    if (k == key) {
      v = json::Value(text);
      return;
    }
  members.emplace_back(std::string(key), json::Value(text));
}

}  // namespace

std::optional<std::string> stamp_presence_message(std::string_view text, std::string_view peer_id,
                                                  std::string_view color) {
  if (text.size() > kPresenceMessageLimit) return std::nullopt;
  auto value = json::parse_value(text);
  if (!value) return std::nullopt;
  // Points into `value`, so the members set below appear in the text written from it.
  json::Object* members = value->as_object();
  if (!members) return std::nullopt;
  set_member(*members, "id", peer_id);
  set_member(*members, "color", color);
  return json::to_compact(*value, json::MemberOrder::ByKey);
}

}  // namespace tes::session
