#pragma once
// Regions in the project database: loading one region or all of them and writing a whole
// region back. Callers hold the connection for the call (the AppState lock).
#include <functional>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "records/region.hpp"
#include "util/result.hpp"

namespace tes {

// The rows are read and written through kRegionColumns (records/region.hpp) with
// db/column_rows.hpp, strictly.

// The region; a missing one fails with "Query returned no rows", an unreadable row with its
// column error.
Result<TesRegion> load_region(db::Connection& conn, std::string_view id);

// Every readable region, oldest `created_at` first.
Result<std::vector<TesRegion>> load_all_regions(db::Connection& conn);
// The same regions in the same order, each handed to `take` as it is read in one record used
// again for every row.
Status each_region(db::Connection& conn, const std::function<void(TesRegion&)>& take);

// Writes the whole record, its own `createdAt` included (so it keeps its place in the list),
// replacing a stored region of that id, and answers it as loaded back.
Result<TesRegion> insert_or_replace_region(db::Connection& conn, const TesRegion& region);

}  // namespace tes
