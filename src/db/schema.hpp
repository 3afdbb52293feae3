#pragma once
// The project database schema: tables, added and dropped columns, indexes, and the one call
// that brings any project database (new, older or current) to the current schema and content.
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace tes::db {

// Runs, in order: the schema batch, the column additions (errors dropped), the drop of
// nodes.created_at, the external-id and node_id indexes (errors dropped), the built-in presets and default
// settings, and the data migrations. No transaction: what succeeded stays after a failure.
Status init_schema(Connection& conn);

// True when `table` has a column named `column`; any error reads as false. `table` is written
// into the statement text, so only the system's fixed table names may be passed.
bool column_exists(Connection& conn, std::string_view table, std::string_view column);

// The schema batch text (pragmas and the 14 CREATE TABLE IF NOT EXISTS statements).
const std::string& schema_batch_sql();
// The 26 ALTER TABLE … ADD COLUMN statements, in the order they run.
const std::vector<std::string>& column_addition_sql();

}  // namespace tes::db
