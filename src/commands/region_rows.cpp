#include "commands/region_rows.hpp"

#include <cstdint>
#include <string>

#include "commands/row_reads.hpp"

namespace tes {

namespace {

std::string region_query(std::string_view tail) {
  return "SELECT " + std::string(kRegionColumns) + " FROM regions " + std::string(tail);
}

}  // namespace

Result<TesRegion> read_region_row(const db::Statement& row) {
  TesRegion region;
  region.id = TRY(rows::text_at(row, 0));
  region.title = TRY(rows::text_at(row, 1));
  region.x = TRY(row.get<double>(2));
  region.y = TRY(row.get<double>(3));
  region.width = TRY(row.get<double>(4));
  region.height = TRY(row.get<double>(5));
  region.color = TRY(rows::opt_text_at(row, 6));
  region.z_order = TRY(row.get<std::int64_t>(7));
  region.is_locked = TRY(row.get<bool>(8));
  region.is_minimized = TRY(row.get<bool>(9));
  region.created_at = TRY(rows::text_at(row, 10));
  return region;
}

Result<TesRegion> load_region(db::Connection& conn, std::string_view id) {
  return conn.query_row(region_query("WHERE id=?1"), read_region_row, id);
}

Result<std::vector<TesRegion>> load_all_regions(db::Connection& conn) {
  db::Statement stmt = TRY(conn.prepare(region_query("ORDER BY created_at ASC")));
  return rows::readable_rows(stmt, read_region_row);
}

Result<TesRegion> insert_or_replace_region(db::Connection& conn, const TesRegion& region) {
  TRY(conn.execute(
      "INSERT OR REPLACE INTO regions (id, title, x, y, width, height, color, z_order, is_locked, "
      "is_minimized, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
      region.id, region.title, region.x, region.y, region.width, region.height, region.color,
      region.z_order, region.is_locked, region.is_minimized, region.created_at));
  return load_region(conn, region.id);
}

}  // namespace tes
