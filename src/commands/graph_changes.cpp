/*
 * Tells a caller which nodes, edges and regions changed since a mark it received earlier.
 * Temporary triggers note the id of each touched record in a log on the connection, and a request
 * loads the records logged after the mark or lists them as removed. A mark joins the log's epoch,
 * SQLite's data_version and the last log number; one that does not fit the current log gets a
 * reset with empty lists. The first request creates the log, so changes made before it are not
 * recorded.
 */
#include "commands/graph_changes.hpp"

#include <cstdint>
#include <initializer_list>
#include <istream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/command_frame.hpp"
#include "commands/edge_rows.hpp"
#include "commands/node_rows.hpp"
#include "commands/region_rows.hpp"
#include "db/sqlite.hpp"
#include "records/field_table.hpp"
#include "util/random.hpp"
#include "util/result.hpp"

namespace tes {

TES_RECORD_TABLE(GraphChanges, req("mark", &R::mark), req("reset", &R::reset), req("nodes", &R::nodes),
                 req("edges", &R::edges), req("regions", &R::regions), req("removedNodeIds", &R::removed_node_ids),
                 req("removedEdgeIds", &R::removed_edge_ids), req("removedRegionIds", &R::removed_region_ids));

namespace {

// The tables whose rows make up a record, the record's kind and the column that holds its id.
struct Watched {
  std::string_view table;
  char kind;
  std::string_view id_column;
};
// Rows of the side tables are logged under their owner: a change in edge_param_values notes its
// edge_id as 'e', so the edge is reported and not the value. A further table that feeds a record
// has to be listed here, or its changes go unnoticed.
constexpr Watched kWatched[] = {
    {"nodes", 'n', "id"},           {"node_links", 'n', "node_id"},
    {"node_media", 'n', "node_id"}, {"node_param_values", 'n', "node_id"},
    {"edges", 'e', "id"},           {"edge_param_values", 'e', "edge_id"},
    {"regions", 'r', "id"},
};
// One trigger each for insert, update and delete: 3 × 7 = 21. log_epoch compares the existing
// triggers with this number, so it must match what log_sql creates.
constexpr std::int64_t kTriggerCount = 3 * std::size(kWatched);

// Replacing removes the record's earlier log row and adds one with a higher seq. A record logged
// at 5 and again at 9 keeps only row 9, so it is reported once, to any mark below 9.
std::string note(char kind, std::string_view row, std::string_view column) {
  return "INSERT OR REPLACE INTO tes_changed(kind, id) VALUES ('" + std::string(1, kind) + "', " + std::string(row) +
         "." + std::string(column) + ");";
}

// The log, its epoch (which names this log among all others) and the triggers, made anew.
std::string log_sql(std::string_view epoch) {
  std::string sql =
      "DROP TABLE IF EXISTS temp.tes_changed; DROP TABLE IF EXISTS temp.tes_changed_epoch;"
      "CREATE TEMP TABLE tes_changed (seq INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, id TEXT NOT NULL,"
      " UNIQUE (kind, id));"
      "CREATE TEMP TABLE tes_changed_epoch (value TEXT NOT NULL);"
      "INSERT INTO temp.tes_changed_epoch VALUES ('" +
      std::string(epoch) + "');";
  for (const Watched& w : kWatched) {
    // The drops use the qualified name; substr(5) cuts off "temp." for the creates, because CREATE
    // TEMP TRIGGER refuses a name with a schema.
    const std::string name = "temp.tes_changed_" + std::string(w.table);
    const std::string on = " ON " + std::string(w.table) + " BEGIN ";
    // When only some triggers were lost the others still exist, and creating them again would fail
    // without these drops.
    for (std::string_view what : {"_ins", "_upd", "_del"})
      sql.append("DROP TRIGGER IF EXISTS ").append(name).append(what) += ';';
    sql +=
        "CREATE TEMP TRIGGER " + name.substr(5) + "_ins AFTER INSERT" + on + note(w.kind, "NEW", w.id_column) + " END;";
    sql +=
        "CREATE TEMP TRIGGER " + name.substr(5) + "_del AFTER DELETE" + on + note(w.kind, "OLD", w.id_column) + " END;";
    // An update that moves a row to another record changes both.
    sql += "CREATE TEMP TRIGGER " + name.substr(5) + "_upd AFTER UPDATE" + on + note(w.kind, "OLD", w.id_column) +
           "INSERT OR REPLACE INTO tes_changed(kind, id) SELECT '" + std::string(1, w.kind) + "', NEW." +
           std::string(w.id_column) + " WHERE NEW." + std::string(w.id_column) + " IS NOT OLD." +
           std::string(w.id_column) + "; END;";
  }
  return sql;
}

// The log's epoch; the log is made when it is missing or a trigger is gone (a table the
// triggers were on was dropped).
Result<std::string> log_epoch(db::Connection& conn) {
  // GLOB takes the underscores literally, where LIKE would let each match any character. A failed
  // query counts like a wrong number and leads to a new log.
  auto triggers = conn.query_value<std::int64_t>(
      "SELECT count(*) FROM temp.sqlite_master WHERE type = 'trigger' AND name GLOB 'tes_changed_*'");
  if (triggers && *triggers == kTriggerCount) {
    if (auto epoch = conn.query_value<std::string>("SELECT value FROM temp.tes_changed_epoch")) return *epoch;
  }
  // A new log numbers its rows from 1 again, so an old mark at 40 could later look valid; the new
  // epoch is what rules it out. The transaction keeps a failure from leaving a half-made log.
  std::string epoch = new_uuid_v4();
  TRY(conn.transaction([&]() -> Status { return conn.exec(log_sql(epoch)); }));
  return epoch;
}

// The epoch and data_version of a mark must equal the current ones, while seq only must not lie
// ahead of the log.
struct Mark {
  std::string epoch;
  std::int64_t data_version = 0;
  std::int64_t seq = 0;
};

std::string mark_text(const Mark& m) {
  return m.epoch + " " + std::to_string(m.data_version) + " " + std::to_string(m.seq);
}

// Bad text gives nothing instead of an error, and the request then answers with a reset. A missing
// part, a negative seq or anything but blanks after the third part counts as bad.
std::optional<Mark> parse_mark(const std::string& text) {
  std::istringstream in(text);
  Mark m;
  if (!(in >> m.epoch >> m.data_version >> m.seq) || m.seq < 0) return std::nullopt;
  if (in >> std::ws; !in.eof()) return std::nullopt;
  return m;
}

}  // namespace

Result<GraphChanges> graph_changes_since(db::Connection& conn, const std::optional<std::string>& since) {
  Mark now;
  now.epoch = TRY(log_epoch(conn));
  // Commits of other connections to the file are not in the log.
  now.data_version = TRY(conn.query_value<std::int64_t>("PRAGMA data_version"));
  // SQLite adds the log's row in sqlite_sequence at the first insert, so an untouched log has none
  // and counts as 0.
  auto seq = conn.query_value<std::int64_t>("SELECT seq FROM temp.sqlite_sequence WHERE name = 'tes_changed'");
  now.seq = seq ? *seq : 0;
  GraphChanges out;
  // Set before any return, so a reset carries a mark too and the caller can continue from it after
  // loading everything.
  out.mark = mark_text(now);
  const std::optional<Mark> from = since ? parse_mark(*since) : std::nullopt;
  if (!from || from->epoch != now.epoch || from->data_version != now.data_version || from->seq > now.seq) {
    out.reset = true;
    return out;
  }
  // Each changed record, and whether it is still there.
  struct Changed {
    std::string kind, id;
    bool present = false;
  };
  // Presence is looked up now rather than logged: a record deleted and then written back under its
  // id counts as present. Rows come in the order of each record's latest change.
  auto changed = TRY(conn.query_rows(
      "SELECT kind, id, CASE kind WHEN 'n' THEN EXISTS (SELECT 1 FROM nodes WHERE nodes.id = c.id)"
      " WHEN 'e' THEN EXISTS (SELECT 1 FROM edges WHERE edges.id = c.id)"
      " ELSE EXISTS (SELECT 1 FROM regions WHERE regions.id = c.id) END"
      " FROM temp.tes_changed AS c WHERE seq > ?1 ORDER BY seq",
      [](const db::Statement& r) -> Result<Changed> {
        return Changed{TRY(r.get<std::string>(0)), TRY(r.get<std::string>(1)), TRY(r.get<std::int64_t>(2)) != 0};
      },
      from->seq));
  // Checked before any record is loaded, so a long list costs no single loads. Reaching the limit
  // exactly is already a reset.
  if (changed.size() >= kMaxChangedRecords) {
    out.reset = true;
    return out;
  }
  // A record that is there but does not read (the list leaves such rows out) makes the answer a reset.
  auto take = [&](auto loaded, auto& records) {
    if (loaded) records.push_back(std::move(*loaded));
    else out.reset = true;
  };
  for (const Changed& c : changed) {
    const bool node = c.kind == "n", edge = c.kind == "e";
    if (!c.present)
      (node ? out.removed_node_ids : edge ? out.removed_edge_ids : out.removed_region_ids).push_back(c.id);
    else if (node) take(load_node(conn, c.id), out.nodes);
    else if (edge) take(load_edge(conn, c.id), out.edges);
    else take(load_region(conn, c.id), out.regions);
    // Ends at the first unreadable record and drops the lists gathered so far, so a reset never
    // comes with partial changes.
    if (out.reset) return GraphChanges{.mark = out.mark, .reset = true};
  }
  return out;
}

Result<GraphChanges> get_graph_changes(SharedAppState& state, const std::optional<std::string>& since) {
  return on_active_graph(state, [&](db::Connection& conn) { return graph_changes_since(conn, since); });
}

}  // namespace tes
