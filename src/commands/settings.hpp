#pragma once
// App settings and the display name. Settings are opaque texts per project in the active
// tab's app_settings table, except api_enabled, api_token and api_port, which configure the
// local HTTP API for the whole installation and live in api_config.json. The display name
// lives in user_config.json.
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "util/result.hpp"

namespace tes {

// The setting's text, or null when it is not set or cannot be read. The API keys answer
// "true"/"false", the token, and the port in decimal; they need no open tab.
Result<std::optional<std::string>> get_app_setting(SharedAppState& state, const std::string& key);
// Stores the text. api_enabled is on only for exactly "true"; api_port takes an optional
// "+" and 1+ digits up to 65535 and keeps the old port for anything else.
Status set_app_setting(SharedAppState& state, const std::string& key, const std::string& value);

// The name shown to the peers of a shared session ("" when none is set).
Result<std::string> get_display_name(SharedAppState& state);
// Stores the name without leading and trailing Unicode white space.
Status set_display_name(SharedAppState& state, const std::string& name);

// The text of an API key (api_enabled, api_token, api_port) read from api_config.json;
// none for any other key.
std::optional<std::string> api_config_setting_value(const AppState& state, std::string_view key);

// One app_settings row as text, through the statement cache; none on any failure.
std::optional<std::string> select_app_setting(db::Connection& conn, std::string_view key);

}  // namespace tes
