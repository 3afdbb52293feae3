#pragma once
// Edges and their parameter values in the project database: loading one edge or all of them,
// writing a whole edge back (the undo of a deletion), and choosing the sides of a new edge
// from where its two nodes sit. Callers hold the connection for the call (the AppState lock);
// nothing here locks or keeps state.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"
#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "util/result.hpp"

namespace tes {

// The rows are read and written through kEdgeColumns and kEdgeParamValueColumns
// (records/edge.hpp) with db/column_rows.hpp, strictly; a waypoint text that does not decode
// gives no waypoints.

// "INSERT INTO edges (…, created_at) VALUES (?1, …, ?10)": an edge's columns and then the
// time that orders the list.
const std::string& edge_insert_sql();
// The insert of one parameter value, replacing the edge's stored value of the same
// definition or not.
const std::string& edge_param_value_insert_sql(bool replace);

// The edge with its parameter values; a missing edge fails with "Query returned no rows", an
// unreadable edge row with its column error. Unreadable value rows are left out.
Result<TesEdge> load_edge(db::Connection& conn, std::string_view id);

// Every readable edge, oldest `created_at` first, each with its readable values; two
// statements whatever the graph's size.
Result<std::vector<TesEdge>> load_all_edges(db::Connection& conn);
// The same edges in the same order, each handed to `take` as it is read in one record used
// again for every row (`take` may move from it); the first failing statement ends it.
Status each_edge(db::Connection& conn, const std::function<void(TesEdge&)>& take);

// Writes the whole record in one transaction under a new `created_at` (so it goes last in the
// list) and answers it as loaded back. A stored edge with the same id is replaced together
// with its values; the values get new ids and a later value of a definition wins. Nothing
// else is ever deleted: an `externalId` held by another edge fails with
// "UNIQUE constraint failed: edges.external_id" and writes nothing.
Result<TesEdge> insert_or_replace_edge(db::Connection& conn, const TesEdge& edge);
// The writes of insert_or_replace_edge inside the caller's transaction, without the reload.
Status replace_edge_rows(db::Connection& conn, const TesEdge& edge);

// The stored columns of a new edge from its input: no label and no waypoints.
TesEdge edge_row_of(const CreateEdgeInput& input, std::string id);

// Inserts a new edge with its values under a new id and `created_at` (a later value of a
// definition wins) and answers the id. Opens no transaction: the caller runs it in its own.
Result<std::string> insert_edge(db::Connection& conn, const CreateEdgeInput& input);

// Deletes the edge and, through the schema, its values; an unknown id is no error.
Status delete_edge_row(db::Connection& conn, std::string_view id);

// The id of the edge holding that `external_id` (the first the database yields), or none.
Result<std::optional<std::string>> query_edge_id_by_external_id(db::Connection& conn, std::string_view external_id);

// Inserts one value of an edge under a new random id. With `replace` it takes the place of
// the edge's stored value of the same definition; without, such a value fails the insert.
Status insert_edge_param_value(db::Connection& conn, std::string_view edge_id, std::string_view param_def_id,
                               const std::optional<std::string>& value, bool is_enabled, bool replace);
// insert_edge_param_value for each value in order; the first failure ends it.
Status insert_edge_param_values(db::Connection& conn, std::string_view edge_id,
                                std::span<const EdgeParamValueInput> values, bool replace);

// A node's centre: its position plus half its size, a missing size counting as 200 × 80.
// Nothing when the node is missing or its row cannot be read.
std::optional<std::pair<double, double>> node_center(db::Connection& conn, std::string_view node_id);

// The (source, target) handles for a target offset (dx, dy) from the source's centre:
// horizontal when |dx| ≥ |dy|, otherwise vertical; a comparison with NaN is false.
std::pair<std::string, std::string> edge_handles_for_offset(double dx, double dy);

// Fills both handles of the input from the two nodes' centres, only when neither handle is
// given (an empty text counts as given) and both nodes can be read.
void assign_edge_handles(db::Connection& conn, CreateEdgeInput& input);

}  // namespace tes
