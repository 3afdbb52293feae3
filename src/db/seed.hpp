#pragma once
// The built-in presets with their parameter definitions and options, the default settings,
// and the fix-ups that bring built-in wording of earlier versions up to date.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/sqlite.hpp"

namespace tes::db {

// Fixed ids that other code relies on.
inline constexpr std::string_view kMacroEconomicsPresetId = "00000000-0000-0000-0000-000000000001";
inline constexpr std::string_view kBlankPresetId = "00000000-0000-0000-0000-000000000005";
inline constexpr std::string_view kDomainDefId = "00000000-0000-0004-0000-000000000001";
inline constexpr std::string_view kMacroStatusDefId = "00000000-0000-0004-0000-000000000002";
inline constexpr std::string_view kBuiltinCreatedAt = "2024-01-01T00:00:00Z";

// One seeding statement with its parameters (?1, ?2, … in order).
struct SeedStatement {
  std::string sql;
  std::vector<std::variant<std::string, std::int64_t>> params;
};

// The 155 seeding statements in the order they run: INSERT OR IGNORE of every built-in row
// and default setting, with the fix-up UPDATEs in their places.
const std::vector<SeedStatement>& seed_statements();

// Runs the seeding statements one by one, without a transaction; the first failure ends it.
Status seed_builtin_presets(Connection& conn);

}  // namespace tes::db
