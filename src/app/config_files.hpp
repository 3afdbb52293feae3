#pragma once
// api_config.json (the local API's switch, token and port) and user_config.json (the display
// name for shared sessions), and the one-time carry-over of the API settings that project
// databases used to hold.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "records/field_table.hpp"

namespace tes::records {

// A 16-bit port: a JSON integer from 0 to 65535.
template <>
struct Codec<std::uint16_t> {
  static std::string_view expected() { return "u16"; }
  static bool read(json::Reader& r, std::uint16_t& out) {
    std::uint64_t wide = 0;
    if (!r.read_u64(wide, "u16")) return false;
    if (wide > 0xFFFF) return r.data_error(json::invalid_value_message(json::found_integer(wide), "u16"));
    out = static_cast<std::uint16_t>(wide);
    return true;
  }
  static bool from_value(const json::Value& v, std::uint16_t& out, std::string& e) {
    std::uint64_t wide = 0;
    if (!detail::u64_from_value(v, wide, "u16", e)) return false;
    if (wide > 0xFFFF) {
      e = json::invalid_value_message(json::found_integer(wide), "u16");
      return false;
    }
    out = static_cast<std::uint16_t>(wide);
    return true;
  }
  static void write(json::Writer& w, std::uint16_t v) { w.u64(v); }
  static json::Value to_value(std::uint16_t v) { return json::Value(std::uint64_t{v}); }
};

}  // namespace tes::records

namespace tes {

inline constexpr std::string_view kApiConfigFileName = "api_config.json";
inline constexpr std::string_view kUserConfigFileName = "user_config.json";
inline constexpr std::uint16_t kDefaultApiPort = 57321;

struct ApiConfig {
  bool enabled = false;
  std::string token;
  std::uint16_t port = kDefaultApiPort;
  static const records::Table<ApiConfig>& table();
  friend bool operator==(const ApiConfig&, const ApiConfig&) = default;
};

struct UserConfig {
  std::string display_name;
  static const records::Table<UserConfig>& table();
  friend bool operator==(const UserConfig&, const UserConfig&) = default;
};

// The file's record, or the defaults when it is missing, unreadable or malformed.
ApiConfig load_api_config(const std::filesystem::path& projects_dir);
UserConfig load_user_config(const std::filesystem::path& projects_dir);
// Replace the file atomically; api_config.json holds the token and gets mode 0600.
Status save_api_config(const std::filesystem::path& projects_dir, const ApiConfig& config);
Status save_user_config(const std::filesystem::path& projects_dir, const UserConfig& config);

// When nothing is at api_config.json yet, builds it from the legacy api_* rows of every open
// tab's database (on when any says "true", the first non-empty token, the last valid port)
// and saves it; a failed save is ignored.
void migrate_api_settings(AppState& state);
// One legacy app setting as text; none on any failure (no row, not text, no statement).
std::optional<std::string> read_legacy_api_setting(db::Connection& conn, std::string_view key);
// An unsigned 16-bit decimal: an optional "+", one or more digits, at most 65535.
std::optional<std::uint16_t> parse_legacy_port(std::string_view text);

}  // namespace tes
