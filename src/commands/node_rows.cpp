#include "commands/node_rows.hpp"

#include <cstdint>
#include <unordered_map>

#include "commands/row_reads.hpp"
#include "records/field_table.hpp"
#include "util/random.hpp"

namespace tes {

namespace {

using rows::opt_text_at;
using rows::readable_rows;
using rows::text_at;

std::string node_query(std::string_view tail) {
  return "SELECT " + std::string(kNodeColumns) + " FROM nodes " + std::string(tail);
}

std::string sub_query(std::string_view columns, std::string_view table, std::string_view tail) {
  std::string sql = "SELECT " + std::string(columns) + " FROM " + std::string(table);
  if (!tail.empty()) sql += " " + std::string(tail);
  return sql;
}

// The sub-rows of one node, in the order of `tail`'s ORDER BY (or the database's own).
template <class F>
auto node_sub_rows(db::Connection& conn, std::string_view columns, std::string_view table,
                   std::string_view id, std::string_view order, F read)
    -> Result<decltype(readable_rows(std::declval<db::Statement&>(), read))> {
  std::string tail = "WHERE node_id = ?1";
  if (!order.empty()) tail += " " + std::string(order);
  db::Statement stmt = TRY(conn.prepare(sub_query(columns, table, tail)));
  stmt.bind(1, id);
  return readable_rows(stmt, read);
}

// Appends every readable row of a whole sub-table to the list of the node it belongs to;
// rows of nodes not in the list (unreadable nodes) are dropped.
template <class F, class L>
Status attach_sub_rows(db::Connection& conn, std::string_view columns, std::string_view table,
                       std::string_view order, F read, std::vector<TesNode>& nodes,
                       const std::unordered_map<std::string_view, std::size_t>& position, L list) {
  db::Statement stmt = TRY(conn.prepare(sub_query(columns, table, order)));
  for (auto& item : readable_rows(stmt, read)) {
    auto found = position.find(item.node_id);
    if (found != position.end()) (nodes[found->second].*list).push_back(std::move(item));
  }
  return {};
}

}  // namespace

Result<TesNode> read_node_row(const db::Statement& row) {
  TesNode node;
  node.id = TRY(text_at(row, 0));
  node.title = TRY(text_at(row, 1));
  node.description = TRY(opt_text_at(row, 2));
  node.event_date = TRY(opt_text_at(row, 3));
  node.date_added = TRY(text_at(row, 4));
  node.x = TRY(row.get<double>(5));
  node.y = TRY(row.get<double>(6));
  node.color = TRY(opt_text_at(row, 7));
  node.confidence = TRY(row.get<std::optional<std::int64_t>>(8));
  node.impact_magnitude = TRY(row.get<std::optional<std::int64_t>>(9));
  node.external_id = TRY(opt_text_at(row, 10));
  node.tags = tags_from_json_text(TRY(opt_text_at(row, 11)));
  node.data_source = parse_json_column(TRY(opt_text_at(row, 12)));
  node.is_pinned = TRY(row.get<bool>(13));
  node.is_expand_pinned = TRY(row.get<bool>(14));
  node.z_order = TRY(row.get<std::int64_t>(15));
  node.kind = TRY(text_at(row, 16));
  node.width = TRY(row.get<std::optional<double>>(17));
  node.height = TRY(row.get<std::optional<double>>(18));
  node.render_markdown = TRY(row.get<bool>(19));
  node.show_thumbnail = TRY(row.get<bool>(20));
  return node;
}

// Each member is read into a named record: an early return out of a braced initialiser
// would leave the members built before it undestroyed (g++).
Result<NodeLink> read_node_link_row(const db::Statement& row) {
  NodeLink link;
  link.id = TRY(text_at(row, 0));
  link.node_id = TRY(text_at(row, 1));
  link.url = TRY(text_at(row, 2));
  link.label = TRY(opt_text_at(row, 3));
  return link;
}

Result<NodeMedia> read_node_media_row(const db::Statement& row) {
  NodeMedia media;
  media.id = TRY(text_at(row, 0));
  media.node_id = TRY(text_at(row, 1));
  media.label = TRY(text_at(row, 2));
  media.src = TRY(text_at(row, 3));
  media.src_type = TRY(text_at(row, 4));
  media.media_type = TRY(text_at(row, 5));
  media.sort_order = TRY(row.get<std::int64_t>(6));
  media.show_on_card = TRY(row.get<bool>(7));
  return media;
}

Result<NodeParamValue> read_node_param_value_row(const db::Statement& row) {
  NodeParamValue value;
  value.id = TRY(text_at(row, 0));
  value.node_id = TRY(text_at(row, 1));
  value.param_def_id = TRY(text_at(row, 2));
  value.value = TRY(opt_text_at(row, 3));
  value.is_enabled = TRY(row.get<bool>(4));
  value.show_on_card = TRY(row.get<bool>(5));
  return value;
}

Result<TesNode> load_node(db::Connection& conn, std::string_view id) {
  TesNode node = TRY(conn.query_row(node_query("WHERE id = ?1"), read_node_row, id));
  node.links = TRY(node_sub_rows(conn, kNodeLinkColumns, "node_links", id, "", read_node_link_row));
  node.media = TRY(node_sub_rows(conn, kNodeMediaColumns, "node_media", id, "ORDER BY sort_order ASC",
                                 read_node_media_row));
  node.param_values = TRY(node_sub_rows(conn, kNodeParamValueColumns, "node_param_values", id, "",
                                        read_node_param_value_row));
  return node;
}

Result<std::vector<TesNode>> load_all_nodes(db::Connection& conn) {
  db::Statement list = TRY(conn.prepare(node_query("ORDER BY date_added DESC")));
  std::vector<TesNode> nodes = readable_rows(list, read_node_row);
  if (nodes.empty()) return nodes;

  std::unordered_map<std::string_view, std::size_t> position;
  position.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) position.emplace(nodes[i].id, i);

  TRY(attach_sub_rows(conn, kNodeLinkColumns, "node_links", "", read_node_link_row, nodes, position,
                      &TesNode::links));
  TRY(attach_sub_rows(conn, kNodeMediaColumns, "node_media", "ORDER BY sort_order ASC",
                      read_node_media_row, nodes, position, &TesNode::media));
  TRY(attach_sub_rows(conn, kNodeParamValueColumns, "node_param_values", "",
                      read_node_param_value_row, nodes, position, &TesNode::param_values));
  return nodes;
}

Result<TesNode> write_full_node(db::Connection& conn, const TesNode& node) {
  // Upserts by id instead of INSERT OR REPLACE: a replace would delete the row in the way,
  // and with it (through the cascades) the edges of a stored node or another node that holds
  // the same external id. Here the only unique key that may be met is the id itself.
  static const std::string node_sql =
      "INSERT INTO nodes (" + std::string(kNodeColumns) +
      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
      "?19, ?20, ?21) ON CONFLICT(id) DO UPDATE SET title = excluded.title, "
      "description = excluded.description, event_date = excluded.event_date, "
      "date_added = excluded.date_added, x = excluded.x, y = excluded.y, color = excluded.color, "
      "confidence = excluded.confidence, impact_magnitude = excluded.impact_magnitude, "
      "external_id = excluded.external_id, tags = excluded.tags, data_source = excluded.data_source, "
      "is_pinned = excluded.is_pinned, is_expand_pinned = excluded.is_expand_pinned, "
      "z_order = excluded.z_order, kind = excluded.kind, width = excluded.width, "
      "height = excluded.height, render_markdown = excluded.render_markdown, "
      "show_thumbnail = excluded.show_thumbnail";
  static constexpr std::string_view link_sql =
      "INSERT INTO node_links (id, node_id, url, label) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(id) DO UPDATE SET node_id = excluded.node_id, url = excluded.url, "
      "label = excluded.label";
  static constexpr std::string_view media_sql =
      "INSERT INTO node_media (id, node_id, label, src, src_type, media_type, sort_order, "
      "show_on_card) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(id) DO UPDATE SET "
      "node_id = excluded.node_id, label = excluded.label, src = excluded.src, "
      "src_type = excluded.src_type, media_type = excluded.media_type, "
      "sort_order = excluded.sort_order, show_on_card = excluded.show_on_card";
  // A stored value of the same node for the same definition is that node's own value: it
  // takes the record's id and content.
  static constexpr std::string_view value_sql =
      "INSERT INTO node_param_values (id, node_id, param_def_id, value, is_enabled, show_on_card) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
      "ON CONFLICT(id) DO UPDATE SET node_id = excluded.node_id, "
      "param_def_id = excluded.param_def_id, value = excluded.value, "
      "is_enabled = excluded.is_enabled, show_on_card = excluded.show_on_card "
      "ON CONFLICT(node_id, param_def_id) DO UPDATE SET id = excluded.id, value = excluded.value, "
      "is_enabled = excluded.is_enabled, show_on_card = excluded.show_on_card";

  std::string tags = tags_to_json_text(node.tags);
  std::optional<std::string> data_source = optional_to_text(node.data_source);
  TRY(conn.transaction([&]() -> Status {
    db::Statement row = TRY(conn.prepare(node_sql));
    row.bind_all(node.id, node.title, node.description, node.event_date, node.date_added, node.x,
                 node.y, node.color, node.confidence, node.impact_magnitude, node.external_id,
                 tags, data_source, node.is_pinned, node.is_expand_pinned, node.z_order, node.kind,
                 node.width, node.height, node.render_markdown, node.show_thumbnail);
    TRY(row.run());
    for (const NodeLink& link : node.links)
      TRY(conn.execute(link_sql, link.id, link.node_id, link.url, link.label));
    for (const NodeMedia& m : node.media)
      TRY(conn.execute(media_sql, m.id, m.node_id, m.label, m.src, m.src_type, m.media_type,
                       m.sort_order, m.show_on_card));
    for (const NodeParamValue& v : node.param_values)
      TRY(conn.execute(value_sql, v.id, v.node_id, v.param_def_id, v.value, v.is_enabled,
                       v.show_on_card));
    return {};
  }));
  return load_node(conn, node.id);
}

Status upsert_node_param_values(db::Connection& conn, std::string_view node_id,
                                std::span<const NodeParamValueInput> values) {
  if (values.empty()) return {};
  db::Statement update = TRY(conn.prepare(
      "UPDATE node_param_values SET value = ?3, is_enabled = ?4, show_on_card = ?5 "
      "WHERE node_id = ?1 AND param_def_id = ?2"));
  db::Statement insert = TRY(conn.prepare(
      "INSERT INTO node_param_values (id, node_id, param_def_id, value, is_enabled, show_on_card) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
  for (const NodeParamValueInput& v : values) {
    update.reset();
    update.bind_all(node_id, v.param_def_id, v.value, v.is_enabled, v.show_on_card);
    if (TRY(update.run()) > 0) continue;
    insert.reset();
    insert.bind_all(new_uuid_v4(), node_id, v.param_def_id, v.value, v.is_enabled, v.show_on_card);
    TRY(insert.run());
  }
  return {};
}

std::string tags_to_json_text(const std::vector<std::string>& tags) {
  return records::to_text(tags);
}

std::vector<std::string> tags_from_json_text(const std::optional<std::string>& text) {
  if (!text) return {};
  auto tags = records::decode_json<std::vector<std::string>>(*text);
  return tags ? std::move(*tags) : std::vector<std::string>{};
}

std::optional<json::Value> parse_json_column(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto value = records::decode_json<json::Value>(*text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::optional<std::string> optional_to_text(const std::optional<json::Value>& value) {
  if (!value) return std::nullopt;
  return records::to_text(*value);
}

}  // namespace tes
