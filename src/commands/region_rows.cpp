/*
 * Moves region records in and out of the `regions` table. One column list, kRegionColumns, builds
 * the statement texts and also maps the rows, so the two stay in step. Both list reads share one
 * ordered statement, and the write ends by reading the row back.
 */
#include "commands/region_rows.hpp"

#include <functional>
#include <string>
#include <vector>

#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/region.hpp"
#include "util/result.hpp"

namespace tes {

namespace {

const std::string& all_regions_sql() {
  static const std::string sql = db::select(kRegionColumns, "regions", "ORDER BY created_at ASC");
  return sql;
}

}  // namespace

Result<TesRegion> load_region(db::Connection& conn, std::string_view id) {
  static const std::string sql = db::select(kRegionColumns, "regions", "WHERE id=?1");
  return conn.query_row(sql, db::row_reader(kRegionColumns), id);
}

Status each_region(db::Connection& conn, const std::function<void(TesRegion&)>& take) {
  db::Statement stmt = TRY(conn.prepare(all_regions_sql()));
  // Every row is read into this one record, so `take` must copy or move out whatever it wants to
  // keep past its call.
  TesRegion region;
  const auto read_region = [&](const db::Statement& row) {
    return db::read_row_into(kRegionColumns, row, region) ? &region : nullptr;
  };
  db::each_readable_row(stmt, read_region, take);
  return {};
}

Result<std::vector<TesRegion>> load_all_regions(db::Connection& conn) {
  db::Statement stmt = TRY(conn.prepare(all_regions_sql()));
  return db::readable_rows(stmt, db::row_reader(kRegionColumns));
}

Result<TesRegion> insert_or_replace_region(db::Connection& conn, const TesRegion& region) {
  static const std::string sql = db::insert(kRegionColumns, "INSERT OR REPLACE INTO regions");
  TRY(db::write_row(conn, sql, kRegionColumns, region));
  return load_region(conn, region.id);
}

}  // namespace tes
