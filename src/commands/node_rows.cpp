#include "commands/node_rows.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/owned_rows.hpp"
#include "db/column_rows.hpp"
#include "db/sqlite.hpp"
#include "json/value.hpp"
#include "records/columns.hpp"
#include "records/field_table.hpp"
#include "records/inputs/node_inputs.hpp"
#include "records/node.hpp"
#include "util/random.hpp"
#include "util/result.hpp"
#include "util/scope_exit.hpp"

namespace tes {

namespace {

using db::readable_rows;
using db::row_reader;

// The sub-rows of one node, in the order of `order`'s ORDER BY (or the database's own). The
// statements are kept in the connection's cache: loading many nodes one by one prepares
// nothing again.
template <class Table>
auto node_sub_rows(db::Connection& conn, const Table& table, std::string_view from, std::string_view id,
                   std::string_view order) -> Result<std::vector<typename Table::record_type>> {
  std::string tail = "WHERE node_id = ?1";
  if (!order.empty()) tail += " " + std::string(order);
  db::Statement* stmt = TRY(conn.prepare_cached(db::select(table, from, tail)));
  stmt->bind(1, id);
  auto rows = readable_rows(*stmt, row_reader(table));
  stmt->reset();
  return rows;
}

// The sub-rows of every node, grouped by node.
struct NodeSubRows {
  std::vector<NodeLink> links;
  std::vector<NodeMedia> media;
  std::vector<NodeParamValue> values;
};

Result<NodeSubRows> read_node_sub_rows(db::Connection& conn) {
  NodeSubRows rows;
  rows.links = TRY(owned_rows(conn, kNodeLinkColumns, "node_links", "", &NodeLink::node_id));
  rows.media = TRY(owned_rows(conn, kNodeMediaColumns, "node_media", "ORDER BY sort_order ASC", &NodeMedia::node_id));
  rows.values = TRY(owned_rows(conn, kNodeParamValueColumns, "node_param_values", "", &NodeParamValue::node_id));
  return rows;
}

}  // namespace

Result<TesNode> load_node(db::Connection& conn, std::string_view id) {
  static const std::string node_sql = db::select(kNodeColumns, "nodes", "WHERE id = ?1");
  db::Statement* row = TRY(conn.prepare_cached(node_sql));
  row->bind(1, id);
  if (!TRY(row->step())) return fail(std::string(db::kNoRows));
  Result<TesNode> read = db::read_row(kNodeColumns, *row);
  row->reset();
  TesNode node = TRY(std::move(read));
  node.links = TRY(node_sub_rows(conn, kNodeLinkColumns, "node_links", id, ""));
  node.media = TRY(node_sub_rows(conn, kNodeMediaColumns, "node_media", id, "ORDER BY sort_order ASC"));
  node.param_values = TRY(load_node_param_values(conn, id));
  return node;
}

Result<std::vector<NodeParamValue>> load_node_param_values(db::Connection& conn, std::string_view id) {
  return node_sub_rows(conn, kNodeParamValueColumns, "node_param_values", id, "");
}

Status each_node(db::Connection& conn, const std::function<void(TesNode&)>& take) {
  static const std::string list_sql = db::select(kNodeColumns, "nodes", "ORDER BY date_added DESC");
  db::Statement list = TRY(conn.prepare(list_sql));
  return each_row_with_sub_rows(
      list, kNodeColumns, [&conn] { return read_node_sub_rows(conn); },
      [](const NodeSubRows& rows, TesNode& node) {
        take_owned_rows(rows.links, &NodeLink::node_id, node.id, node.links);
        take_owned_rows(rows.media, &NodeMedia::node_id, node.id, node.media);
        take_owned_rows(rows.values, &NodeParamValue::node_id, node.id, node.param_values);
      },
      take);
}

Result<std::vector<TesNode>> load_all_nodes(db::Connection& conn) { return collect_rows(conn, "nodes", each_node); }

Status write_node_rows(db::Connection& conn, const TesNode& node) {
  // Upserts by id instead of INSERT OR REPLACE: a replace would delete the row in the way,
  // and with it (through the cascades) the edges of a stored node or another node that holds
  // the same external id. Here the only unique key that may be met is the id itself.
  auto upsert = [](const auto& table, std::string_view into, records::ColumnMask id) {
    return db::insert(table, "INSERT INTO " + std::string(into)) + " ON CONFLICT(id) DO UPDATE SET " +
           db::set_excluded(table, id);
  };
  static const std::string node_sql = upsert(kNodeColumns, "nodes", kNodeColumns.mask(&TesNode::id));
  static const std::string link_sql = upsert(kNodeLinkColumns, "node_links", kNodeLinkColumns.mask(&NodeLink::id));
  static const std::string media_sql = upsert(kNodeMediaColumns, "node_media", kNodeMediaColumns.mask(&NodeMedia::id));
  // A stored value of the same node for the same definition is that node's own value: it
  // takes the record's id and content.
  static const std::string value_sql =
      upsert(kNodeParamValueColumns, "node_param_values", kNodeParamValueColumns.mask(&NodeParamValue::id)) +
      " ON CONFLICT(node_id, param_def_id) DO UPDATE SET " +
      db::set_excluded(kNodeParamValueColumns,
                       kNodeParamValueColumns.mask(&NodeParamValue::node_id, &NodeParamValue::param_def_id));

  // From the connection's cache: a batch of nodes prepares each statement once.
  auto write = [&conn](const auto& table, const std::string& sql, const auto& record) -> Status {
    db::Statement& row = *TRY(conn.prepare_cached(sql));
    ScopeExit done([&] { row.reset(); });
    db::bind_row(table, row, record);
    TRY(row.run());
    return {};
  };
  TRY(write(kNodeColumns, node_sql, node));
  for (const NodeLink& link : node.links) TRY(write(kNodeLinkColumns, link_sql, link));
  for (const NodeMedia& media : node.media) TRY(write(kNodeMediaColumns, media_sql, media));
  for (const NodeParamValue& value : node.param_values) TRY(write(kNodeParamValueColumns, value_sql, value));
  return {};
}

Result<TesNode> write_full_node(db::Connection& conn, const TesNode& node) {
  TRY(conn.transaction([&]() { return write_node_rows(conn, node); }));
  return load_node(conn, node.id);
}

Status upsert_node_param_values(db::Connection& conn, std::string_view node_id,
                                std::span<const NodeParamValueInput> values) {
  if (values.empty()) return {};
  constexpr auto& table = kNodeParamValueColumns;
  constexpr records::ColumnMask key = table.mask(&NodeParamValue::node_id, &NodeParamValue::param_def_id);
  constexpr records::ColumnMask set =
      table.mask(&NodeParamValue::value, &NodeParamValue::is_enabled, &NodeParamValue::show_on_card);
  static const std::string update_sql = db::update(table, "UPDATE node_param_values", set, key);
  static const std::string insert_sql = db::insert(table, "INSERT INTO node_param_values");
  // From the connection's cache: a batch of nodes prepares them once, not once per node.
  db::Statement& update = *TRY(conn.prepare_cached(update_sql));
  db::Statement& insert = *TRY(conn.prepare_cached(insert_sql));
  ScopeExit done([&] {
    update.reset();
    insert.reset();
  });
  NodeParamValue row;
  row.node_id = node_id;
  for (const NodeParamValueInput& v : values) {
    row.param_def_id = v.param_def_id;
    row.value = v.value;
    row.is_enabled = v.is_enabled;
    row.show_on_card = v.show_on_card;
    update.reset();
    db::bind_update(table, update, row, set, key);
    if (TRY(update.run()) > 0) continue;
    row.id = new_uuid_v4();
    insert.reset();
    db::bind_row(table, insert, row);
    TRY(insert.run());
  }
  return {};
}

std::string tags_to_json_text(const std::vector<std::string>& tags) { return records::to_text(tags); }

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
