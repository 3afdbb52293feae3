/*
 * Filters, adds, upserts and patches edges on a connection the caller supplies. The writing
 * functions share one path: settle what the input needs, write the edge row and its parameter
 * values in one transaction, then load the edge again, so the answer is what the database holds
 * and not an echo of the input. Updates pick their columns with masks, which leaves the other
 * columns untouched.
 */
#include "commands/edge_changes.hpp"

#include <optional>
#include <string>
#include <vector>

#include "commands/edge_rows.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/columns.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "util/result.hpp"

namespace tes {

namespace {

constexpr records::ColumnMask kById = kEdgeColumns.mask(&TesEdge::id);

}  // namespace

Result<std::vector<TesEdge>> load_edges_matching(db::Connection& conn, const std::optional<std::string>& source_id,
                                                 const std::optional<std::string>& target_id,
                                                 const std::optional<std::string>& external_id) {
  std::vector<TesEdge> edges = TRY(load_all_edges(conn));
  // Every filter given must match, and an absent one lets all edges through. An edge without an
  // external id fails an external id filter.
  std::erase_if(edges, [&](const TesEdge& edge) {
    return (source_id && edge.source_id != *source_id) || (target_id && edge.target_id != *target_id) ||
           (external_id && edge.external_id != external_id);
  });
  return edges;
}

Result<TesEdge> add_edge(db::Connection& conn, CreateEdgeInput input) {
  assign_edge_handles(conn, input);
  std::string id = TRY(conn.transaction([&] { return insert_edge(conn, input); }));
  return load_edge(conn, id);
}

Result<std::vector<TesEdge>> add_edges(db::Connection& conn, std::vector<CreateEdgeInput> inputs) {
  // The whole batch gets its handles before the first insert, so none of its edges is in the table
  // yet at this point.
  for (CreateEdgeInput& input : inputs) assign_edge_handles(conn, input);
  // The first insert that fails ends the body with its error, and the inputs after it are not
  // tried.
  std::vector<std::string> ids = TRY(conn.transaction([&]() -> Result<std::vector<std::string>> {
    std::vector<std::string> out;
    out.reserve(inputs.size());
    for (const CreateEdgeInput& input : inputs) out.push_back(TRY(insert_edge(conn, input)));
    return out;
  }));
  std::vector<TesEdge> edges;
  edges.reserve(ids.size());
  for (const std::string& id : ids) edges.push_back(TRY(load_edge(conn, id)));
  return edges;
}

Result<UpsertedEdge> upsert_edge(db::Connection& conn, CreateEdgeInput input) {
  assign_edge_handles(conn, input);
  // Looked up once, before the transaction: the result chooses between insert and update and later
  // sets `inserted`.
  const std::optional<std::string> found = TRY(query_edge_id_by_external_id(conn, input.external_id.value_or("")));
  std::string id = TRY(conn.transaction([&]() -> Result<std::string> {
    if (!found) return insert_edge(conn, input);
    // The ends, handles and colour; label, waypoints, external id and creation time stay.
    static constexpr records::ColumnMask ends = kEdgeColumns.mask(
        &TesEdge::source_id, &TesEdge::target_id, &TesEdge::source_handle, &TesEdge::target_handle, &TesEdge::color);
    // The column set is fixed here, so the text is built once; a patch builds its own per call
    // because its columns vary.
    static const std::string sql = db::update(kEdgeColumns, "UPDATE edges", ends, kById);
    TRY(db::write_row(conn, sql, kEdgeColumns, edge_row_of(input, *found), ends, kById));
    // Old values go first, so the input's values replace the whole set rather than merge with it.
    TRY(conn.execute("DELETE FROM edge_param_values WHERE edge_id = ?1", *found));
    TRY(insert_edge_param_values(conn, *found, input.param_values, true));
    return *found;
  }));
  UpsertedEdge out;
  out.edge = TRY(load_edge(conn, id));
  out.inserted = !found;
  return out;
}

Result<std::optional<TesEdge>> patch_edge(db::Connection& conn, std::string_view id, const PatchEdgeBody& body) {
  {
    // The inner scope ends this statement before the transaction starts. An unknown id answers an
    // empty optional, not an error.
    db::Statement found = TRY(conn.prepare("SELECT 1 FROM edges WHERE id = ?1"));
    found.bind(1, id);
    if (!TRY(found.step())) return std::optional<TesEdge>{};
  }
  // Carries only the values to write; fields not given keep their defaults, and the mask keeps
  // those out of the UPDATE. A body with just a label sets one column.
  TesEdge row;
  row.id = id;
  records::ColumnMask set = 0;
  if (body.external_id) {
    row.external_id = body.external_id;
    set |= kEdgeColumns.mask(&TesEdge::external_id);
  }
  if (body.label) {
    row.label = body.label;
    set |= kEdgeColumns.mask(&TesEdge::label);
  }
  if (body.color) {
    row.color = body.color;
    set |= kEdgeColumns.mask(&TesEdge::color);
  }
  // An end and its handle are written together: a new source without a handle clears the old one,
  // and a handle sent without its source is ignored.
  if (body.source_id) {
    row.source_id = *body.source_id;
    row.source_handle = body.source_handle;
    set |= kEdgeColumns.mask(&TesEdge::source_id, &TesEdge::source_handle);
  }
  if (body.target_id) {
    row.target_id = *body.target_id;
    row.target_handle = body.target_handle;
    set |= kEdgeColumns.mask(&TesEdge::target_id, &TesEdge::target_handle);
  }
  TRY(conn.transaction([&]() -> Status {
    // A body with only parameter values leaves the mask at 0, and there is no column to update.
    if (set != 0)
      TRY(db::write_row(conn, db::update(kEdgeColumns, "UPDATE edges", set, kById), kEdgeColumns, row, set, kById));
    // An empty list deletes all the edge's values; an absent one leaves them as they are.
    if (body.param_values) {
      TRY(conn.execute("DELETE FROM edge_param_values WHERE edge_id = ?1", id));
      // A plain insert: two values of one definition fail on the table's unique pair.
      TRY(insert_edge_param_values(conn, id, *body.param_values, false));
    }
    return {};
  }));
  return std::optional<TesEdge>(TRY(load_edge(conn, id)));
}

}  // namespace tes
