#include "commands/nodes.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "commands/command_frame.hpp"
#include "commands/node_rows.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "records/columns.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "util/random.hpp"
#include "util/result.hpp"
#include "util/time.hpp"

namespace tes {

std::string node_not_found_text(std::string_view id) { return "Node '" + std::string(id) + "' not found"; }

Result<std::vector<TesNode>> get_all_nodes(SharedAppState& state) {
  return on_active_graph(state, [](db::Connection& conn) { return load_all_nodes(conn); });
}

namespace {

// The columns a new node is written with; the others take their defaults.
constexpr records::ColumnMask kCreatedColumns =
    kNodeColumns.mask(&TesNode::id, &TesNode::title, &TesNode::description, &TesNode::event_date, &TesNode::date_added,
                      &TesNode::x, &TesNode::y, &TesNode::color, &TesNode::confidence, &TesNode::impact_magnitude,
                      &TesNode::external_id, &TesNode::tags, &TesNode::data_source, &TesNode::kind);
// The columns an update writes.
constexpr records::ColumnMask kUpdatedColumns =
    kNodeColumns.mask(&TesNode::title, &TesNode::description, &TesNode::event_date, &TesNode::x, &TesNode::y,
                      &TesNode::color, &TesNode::confidence, &TesNode::impact_magnitude, &TesNode::tags);
constexpr records::ColumnMask kIdColumn = kNodeColumns.mask(&TesNode::id);

// A REAL value as the column gives it back.
double stored_real(double value) { return value == 0 ? 0.0 : value; }

// The fields a create and an update both take from their input.
template <class Input>
void take_edited_fields(TesNode& node, const Input& input) {
  node.title = input.title;
  node.description = input.description;
  node.event_date = input.event_date;
  node.x = input.x;
  node.y = input.y;
  node.color = input.color;
  node.confidence = input.confidence;
  node.impact_magnitude = input.impact_magnitude;
  node.tags = input.tags;
}

}  // namespace

Result<TesNode> insert_node(db::Connection& conn, const CreateNodeInput& input) {
  static const std::string sql = db::insert(kNodeColumns, "INSERT INTO nodes", {}, kCreatedColumns);
  TesNode node;
  node.id = new_uuid_v4();
  node.date_added = now_rfc3339();
  take_edited_fields(node, input);
  node.external_id = input.external_id;
  node.data_source = input.data_source;
  node.kind = input.kind;
  db::Statement* insert = TRY(conn.prepare_cached(sql));
  db::bind_row(kNodeColumns, *insert, node, kCreatedColumns);
  TRY(insert->run());
  TRY(upsert_node_param_values(conn, node.id, input.param_values));
  // The row as it reads back: a REAL column keeps a whole number as an integer, so -0.0
  // comes back as 0.0, and the data source is the value of its stored text. The columns not
  // written hold their defaults, which are TesNode's.
  node.x = stored_real(node.x);
  node.y = stored_real(node.y);
  if (node.data_source) node.data_source = parse_json_column(optional_to_text(node.data_source));
  return node;
}

Result<std::vector<TesNode>> create_nodes(db::Connection& conn, std::span<const CreateNodeInput> inputs) {
  std::vector<TesNode> nodes;
  nodes.reserve(inputs.size());
  TRY(conn.transaction([&]() -> Status {
    for (const CreateNodeInput& input : inputs) nodes.push_back(TRY(insert_node(conn, input)));
    return {};
  }));
  // A new node has no links or media yet; its values are the rows the upsert left.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (!inputs[i].param_values.empty()) nodes[i].param_values = TRY(load_node_param_values(conn, nodes[i].id));
  return nodes;
}

Status delete_node_row(db::Connection& conn, std::string_view id) {
  TRY(conn.execute("DELETE FROM nodes WHERE id = ?1", id));
  return {};
}

Result<TesNode> create_node(SharedAppState& state, const CreateNodeInput& input) {
  return on_active_graph(state, [&](db::Connection& conn) -> Result<TesNode> {
    auto created = TRY(create_nodes(conn, std::span(&input, 1)));
    return std::move(created.front());
  });
}

Result<TesNode> update_node_row(db::Connection& conn, const UpdateNodeInput& input) {
  static const std::string sql = db::update(kNodeColumns, "UPDATE nodes", kUpdatedColumns, kIdColumn);
  TesNode node;
  node.id = input.id;
  take_edited_fields(node, input);
  TRY(conn.transaction([&]() -> Status {
    TRY(db::write_row(conn, sql, kNodeColumns, node, kUpdatedColumns, kIdColumn));
    return upsert_node_param_values(conn, node.id, input.param_values);
  }));
  return load_node(conn, node.id);
}

Result<TesNode> update_node(SharedAppState& state, const UpdateNodeInput& input) {
  return on_active_graph(state, [&](db::Connection& conn) { return update_node_row(conn, input); });
}

Status delete_node(SharedAppState& state, const std::string& id) {
  return on_active_graph(state, [&](db::Connection& conn) { return delete_node_row(conn, id); });
}

Result<TesNode> restore_node(SharedAppState& state, const TesNode& node) {
  return on_active_graph(state, [&](db::Connection& conn) { return write_full_node(conn, node); });
}

}  // namespace tes
