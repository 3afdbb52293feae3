/*
 * Describes a region in memory, with one field table for JSON and one column list for storage. A
 * region has no nested records, so the two lists cover the same eleven members and differ in
 * spelling, such as zOrder against z_order.
 */
#pragma once
// A titled frame on the canvas, and its JSON forms.
#include <cstdint>
#include <optional>
#include <string>

#include "records/columns.hpp"
#include "records/field_table.hpp"

namespace tes {

// The zero and false initialisers keep a region made in code from holding indeterminate numbers;
// they do not make position or size optional in JSON.
struct TesRegion {
  std::string id;
  std::string title;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  // nullopt means that no colour was given, which equality keeps apart from an empty string.
  std::optional<std::string> color;
  std::int64_t z_order = 0;
  bool is_locked = false;
  bool is_minimized = false;
  // A string like the other text members, so nothing here checks that it is a date.
  std::string created_at;
  static const records::Table<TesRegion>& table();
  friend bool operator==(const TesRegion&, const TesRegion&) = default;
};

// The stored row: the table `regions`.
inline constexpr records::Columns kRegionColumns{records::col("id", &TesRegion::id),
                                                 records::col("title", &TesRegion::title),
                                                 records::col("x", &TesRegion::x),
                                                 records::col("y", &TesRegion::y),
                                                 records::col("width", &TesRegion::width),
                                                 records::col("height", &TesRegion::height),
                                                 records::col("color", &TesRegion::color),
                                                 records::col("z_order", &TesRegion::z_order),
                                                 records::col("is_locked", &TesRegion::is_locked),
                                                 records::col("is_minimized", &TesRegion::is_minimized),
                                                 records::col("created_at", &TesRegion::created_at)};

}  // namespace tes
