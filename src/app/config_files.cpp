/*
 * Loads and saves two JSON settings files in the projects folder, and fills the API one from the
 * open tabs' databases when nothing is at its path. Loading falls back to defaults without
 * reporting why, while saving returns a Status. The migration reads each row through
 * read_legacy_api_setting, passes ports through parse_legacy_port and ends in save_api_config, so
 * once that file exists later calls return early.
 */
#include "app/config_files.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "app/workspace_file.hpp"
#include "db/sqlite.hpp"
#include "records/field_table.hpp"
#include "util/file_write.hpp"
#include "util/result.hpp"

namespace tes {

TES_RECORD_TABLE(ApiConfig, req("enabled", &R::enabled), req("token", &R::token), req("port", &R::port));

TES_RECORD_TABLE(UserConfig, req("displayName", &R::display_name));

ApiConfig load_api_config(const std::filesystem::path& projects_dir) {
  return read_workspace_file<ApiConfig>(projects_dir / kApiConfigFileName).value_or(ApiConfig{});
}

UserConfig load_user_config(const std::filesystem::path& projects_dir) {
  return read_workspace_file<UserConfig>(projects_dir / kUserConfigFileName).value_or(UserConfig{});
}

Status save_api_config(const std::filesystem::path& projects_dir, const ApiConfig& config) {
  return write_file_atomic(projects_dir / kApiConfigFileName, records::to_pretty_text(config), 0600);
}

Status save_user_config(const std::filesystem::path& projects_dir, const UserConfig& config) {
  return write_file_atomic(projects_dir / kUserConfigFileName, records::to_pretty_text(config));
}

std::optional<std::string> read_legacy_api_setting(db::Connection& conn, std::string_view key) {
  auto stmt = conn.prepare_cached("SELECT value FROM app_settings WHERE key=?1");
  if (!stmt) return std::nullopt;
  db::Statement& read = **stmt;
  read.bind(1, key);
  std::optional<std::string> value;
  // A failed step, a missing row and a value that is not text all leave `value` empty, so callers
  // see one kind of absence.
  if (auto row = read.step(); row && *row)
    if (auto text = read.get<std::string>(0)) value = std::move(*text);
  // A read left open would pin the write-ahead log of this tab for the rest of the run.
  read.reset();
  return value;
}

std::optional<std::uint16_t> parse_legacy_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // Tested after the sign is removed, so a lone "+" is refused as well as an empty text.
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after each digit, so `value` is at most 65535 before the next multiplication and
    // cannot overflow 32 bits. "65536" passes at 6553 and is refused on its last digit; "00080"
    // gives 80.
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

void migrate_api_settings(AppState& state) {
  const std::filesystem::path path = state.projects_dir / kApiConfigFileName;
  struct stat info{};
  // Anything at the path counts, a folder included; a path that cannot be examined is missing.
  if (::stat(path.c_str(), &info) == 0) return;
  // Starts from the defaults, which are saved even when no tab holds a legacy row.
  ApiConfig config;
  for (auto& [id, tab] : state.tabs) {
    if (read_legacy_api_setting(tab.connection, "api_enabled") == "true") config.enabled = true;
    if (config.token.empty())
      if (auto token = read_legacy_api_setting(tab.connection, "api_token"); token && !token->empty())
        config.token = std::move(*token);
    // A port that does not parse leaves the earlier one in place. The tabs come in no fixed order,
    // so neither is it fixed which of several valid ports wins.
    if (auto port = read_legacy_api_setting(tab.connection, "api_port"))
      if (auto parsed = parse_legacy_port(*port)) config.port = *parsed;
  }
  (void)save_api_config(state.projects_dir, config);
}

}  // namespace tes
