/*
 * Reads and writes settings in two places. api_key_of decides the route: its three keys go to the
 * API config file, any other key to the active tab's app_settings table. The commands take the
 * state lock first and hold it through the file or database work, while the helpers that take an
 * AppState or a connection rely on their caller for it.
 */
#include "commands/settings.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_state.hpp"
#include "app/config_files.hpp"
#include "app/tabs.hpp"
#include "db/sqlite.hpp"
#include "util/result.hpp"
#include "util/unicode.hpp"

namespace tes {

namespace {

enum class ApiKey { Enabled, Token, Port };

std::optional<ApiKey> api_key_of(std::string_view key) {
  if (key == "api_enabled") return ApiKey::Enabled;
  if (key == "api_token") return ApiKey::Token;
  if (key == "api_port") return ApiKey::Port;
  return std::nullopt;
}

std::string api_field_text(const ApiConfig& config, ApiKey key) {
  switch (key) {
    case ApiKey::Enabled:
      return config.enabled ? "true" : "false";
    case ApiKey::Token:
      return config.token;
    case ApiKey::Port:
      return std::to_string(config.port);
  }
  return {};
}

void set_api_field(ApiConfig& config, ApiKey key, const std::string& value) {
  switch (key) {
    case ApiKey::Enabled:
      // Exact comparison: "TRUE" or "1" turns the API off.
      config.enabled = value == "true";
      break;
    case ApiKey::Token:
      config.token = value;
      break;
    case ApiKey::Port:
      // Text that does not parse leaves the loaded port in place, and the save that follows still
      // succeeds.
      if (auto port = parse_legacy_port(value)) config.port = *port;
      break;
  }
}

// One text row through the statement cache; none on any failure.
std::optional<std::string> optional_text_row(db::Statement& stmt, std::string_view key) {
  stmt.bind(1, key);
  std::optional<std::string> value;
  // A failing step, a missing row and a value that cannot be read as text all leave `value` empty.
  if (auto row = stmt.step(); row && *row)
    if (auto text = stmt.get<std::string>(0)) value = std::move(*text);
  // The statement stays in the connection's cache, so without the reset its read would remain open
  // after this call.
  stmt.reset();
  return value;
}

}  // namespace

std::optional<std::string> api_config_setting_value(const AppState& state, std::string_view key) {
  auto api_key = api_key_of(key);
  if (!api_key) return std::nullopt;
  return api_field_text(load_api_config(state.projects_dir), *api_key);
}

Result<std::optional<std::string>> get_app_setting(SharedAppState& state, const std::string& key) {
  auto guard = TRY(state.lock_sound());
  // Comes before active_connection so that the API keys can be answered with no tab open.
  if (auto value = api_config_setting_value(*guard, key)) return value;
  db::Connection* conn = TRY(active_connection(*guard));
  return select_app_setting(*conn, key);
}

Status set_app_setting(SharedAppState& state, const std::string& key, const std::string& value) {
  auto guard = TRY(state.lock_sound());
  if (auto api_key = api_key_of(key)) {
    // The file is written whole, so the current config is loaded first and one field changed; the
    // other two keep their values.
    ApiConfig config = load_api_config(guard->projects_dir);
    set_api_field(config, *api_key, value);
    return save_api_config(guard->projects_dir, config);
  }
  db::Connection* conn = TRY(active_connection(*guard));
  // The upsert covers both a first write and a later one, keeping one row per key.
  TRY(conn->execute(
      "INSERT INTO app_settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value", key,
      value));
  return {};
}

Result<std::string> get_display_name(SharedAppState& state) {
  auto guard = TRY(state.lock_sound());
  return load_user_config(guard->projects_dir).display_name;
}

Status set_display_name(SharedAppState& state, const std::string& name) {
  auto guard = TRY(state.lock_sound());
  return save_user_config(guard->projects_dir, UserConfig{trim_unicode_whitespace(name)});
}

std::optional<std::string> select_app_setting(db::Connection& conn, std::string_view key) {
  auto stmt = conn.prepare_cached("SELECT value FROM app_settings WHERE key = ?1");
  if (!stmt) return std::nullopt;
  return optional_text_row(**stmt, key);
}

}  // namespace tes
