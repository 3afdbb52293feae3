#pragma once
// Bodies of the region patch, new-tab, app-setting and semantic-search routes.
#include <cstdint>
#include <optional>
#include <string>

#include "records/field_table.hpp"

namespace tes {

// PATCH /api/regions/{id}: a key without a value keeps the stored one; `zOrder` comes last.
struct PatchRegionBody {
  std::optional<std::string> title;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<std::string> color;
  std::optional<bool> is_locked;
  std::optional<bool> is_minimized;
  std::optional<std::int64_t> z_order;
  static const records::Table<PatchRegionBody>& table();
  friend bool operator==(const PatchRegionBody&, const PatchRegionBody&) = default;
};

// POST /api/tabs: the route supplies the name and preset a body leaves out.
struct CreateTabBody {
  std::optional<std::string> name;
  std::optional<std::string> preset_id;
  static const records::Table<CreateTabBody>& table();
  friend bool operator==(const CreateTabBody&, const CreateTabBody&) = default;
};

// PUT /api/settings/app: which keys may be written is the route's check.
struct SetAppSettingBody {
  std::string key;
  std::string value;
  static const records::Table<SetAppSettingBody>& table();
  friend bool operator==(const SetAppSettingBody&, const SetAppSettingBody&) = default;
};

// POST /api/search/semantic: the route supplies and clamps the limit.
struct SemanticQuery {
  std::string query;
  std::optional<records::Usize> limit;
  static const records::Table<SemanticQuery>& table();
  friend bool operator==(const SemanticQuery&, const SemanticQuery&) = default;
};

}  // namespace tes
