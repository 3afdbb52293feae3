#pragma once
// The node fixture (one active tab on a real database file) with helpers for edge rows.
#include <cmath>
#include <sstream>
#include <string>

#include "records/edge.hpp"
#include "records/inputs/edge_inputs.hpp"
#include "support/node_fixture.hpp"

namespace tes::test {

// An input for an edge from `source` to `target` with only the handles given.
inline CreateEdgeInput between(std::string source, std::string target, std::optional<std::string> source_handle = {},
                               std::optional<std::string> target_handle = {}) {
  CreateEdgeInput input;
  input.source_id = std::move(source);
  input.target_id = std::move(target);
  input.source_handle = std::move(source_handle);
  input.target_handle = std::move(target_handle);
  return input;
}

// A bare edge record.
inline TesEdge edge_record(std::string id, std::string source, std::string target) {
  TesEdge edge;
  edge.id = std::move(id);
  edge.source_id = std::move(source);
  edge.target_id = std::move(target);
  return edge;
}

class EdgeFixture : public NodeFixture {
 protected:
  // A node at (x, y); a NaN size is stored as NULL.
  void place_node(const std::string& id, double x, double y, double width = NAN, double height = NAN) {
    insert_node(id);
    auto st = conn().execute("UPDATE nodes SET x = ?2, y = ?3, width = ?4, height = ?5 WHERE id = ?1", id, x, y,
                             std::isnan(width) ? std::optional<double>{} : width,
                             std::isnan(height) ? std::optional<double>{} : height);
    ASSERT_TRUE(st) << st.error();
  }

  // A stored value of edge `edge` for the definition `def`.
  void insert_value(const std::string& id, const std::string& edge, const std::string& def, const std::string& value) {
    exec("INSERT INTO edge_param_values (id, edge_id, param_def_id, value) VALUES ('" + id + "', '" + edge + "', '" +
         def + "', '" + value + "')");
  }

  // Two distinct edge parameter definitions.
  std::pair<std::string, std::string> two_edge_defs() {
    auto ids = texts("SELECT id FROM edge_param_defs ORDER BY id LIMIT 2");
    EXPECT_EQ(ids.size(), 2u);
    return {ids.at(0), ids.at(1)};
  }

  std::vector<std::string> edge_order() { return texts("SELECT id FROM edges ORDER BY created_at, rowid"); }

  // Every stored edge and value row, for "nothing changed" checks.
  std::string edges_dump() {
    return texts(
               "SELECT ifnull(group_concat(r, '|'), '') FROM (SELECT id || '>' || source_id || '>' || target_id "
               "|| '>' || ifnull(label, '-') || '>' || ifnull(color, '-') || '>' || ifnull(external_id, '-') || "
               "'>' || created_at AS r FROM edges UNION ALL SELECT id || '>' || edge_id || '>' || param_def_id "
               "|| '>' || ifnull(value, '-') FROM edge_param_values ORDER BY r)")
        .at(0);
  }
};

}  // namespace tes::test
