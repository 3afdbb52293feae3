#include "commands/region_rows.hpp"

#include <string>

#include "db/column_rows.hpp"

namespace tes {

Result<TesRegion> load_region(db::Connection& conn, std::string_view id) {
  static const std::string sql = db::select(kRegionColumns, "regions", "WHERE id=?1");
  return conn.query_row(sql, db::row_reader(kRegionColumns), id);
}

Result<std::vector<TesRegion>> load_all_regions(db::Connection& conn) {
  static const std::string sql = db::select(kRegionColumns, "regions", "ORDER BY created_at ASC");
  db::Statement stmt = TRY(conn.prepare(sql));
  return db::readable_rows(stmt, db::row_reader(kRegionColumns));
}

Result<TesRegion> insert_or_replace_region(db::Connection& conn, const TesRegion& region) {
  static const std::string sql = db::insert(kRegionColumns, "INSERT OR REPLACE INTO regions");
  TRY(db::write_row(conn, sql, kRegionColumns, region));
  return load_region(conn, region.id);
}

}  // namespace tes
