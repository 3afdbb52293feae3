#include "commands/nodes.hpp"

#include "commands/command_frame.hpp"
#include "commands/node_rows.hpp"
#include "util/random.hpp"
#include "util/time.hpp"

namespace tes {

Result<std::vector<TesNode>> get_all_nodes(SharedAppState& state) {
  return on_active_graph(state, [](db::Connection& conn) { return load_all_nodes(conn); });
}

Result<TesNode> create_node(SharedAppState& state, const CreateNodeInput& input) {
  return on_active_graph(state, [&](db::Connection& conn) -> Result<TesNode> {
    std::string id = new_uuid_v4();
    std::string date_added = now_rfc3339();
    std::string tags = tags_to_json_text(input.tags);
    std::optional<std::string> data_source = optional_to_text(input.data_source);
    TRY(conn.transaction([&]() -> Status {
      TRY(conn.execute(
          "INSERT INTO nodes (id, title, description, event_date, date_added, x, y, color, "
          "confidence, impact_magnitude, external_id, tags, data_source, kind) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
          id, input.title, input.description, input.event_date, date_added, input.x, input.y,
          input.color, input.confidence, input.impact_magnitude, input.external_id, tags,
          data_source, input.kind));
      return upsert_node_param_values(conn, id, input.param_values);
    }));
    return load_node(conn, id);
  });
}

Result<TesNode> update_node(SharedAppState& state, const UpdateNodeInput& input) {
  return on_active_graph(state, [&](db::Connection& conn) -> Result<TesNode> {
    std::string tags = tags_to_json_text(input.tags);
    TRY(conn.transaction([&]() -> Status {
      TRY(conn.execute(
          "UPDATE nodes SET title = ?2, description = ?3, event_date = ?4, x = ?5, y = ?6, "
          "color = ?7, confidence = ?8, impact_magnitude = ?9, tags = ?10 WHERE id = ?1",
          input.id, input.title, input.description, input.event_date, input.x, input.y,
          input.color, input.confidence, input.impact_magnitude, tags));
      return upsert_node_param_values(conn, input.id, input.param_values);
    }));
    return load_node(conn, input.id);
  });
}

Status delete_node(SharedAppState& state, const std::string& id) {
  return on_active_graph(state, [&](db::Connection& conn) -> Status {
    TRY(conn.execute("DELETE FROM nodes WHERE id = ?1", id));
    return {};
  });
}

Result<TesNode> restore_node(SharedAppState& state, const TesNode& node) {
  return on_active_graph(state, [&](db::Connection& conn) { return write_full_node(conn, node); });
}

}  // namespace tes
