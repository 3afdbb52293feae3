/*
 * Changes a stored node by loading it whole, laying the given fields over it in memory and writing
 * back a fixed set of columns, so one SQL text serves every mix of given fields. The upsert first
 * looks for a node with the external id, then takes the same load, merge and write path or fills a
 * fresh record for an insert. Both end in write_and_reload. The column masks, not the merge,
 * decide what reaches the row: a merged field outside the mask is dropped.
 */
#include "commands/node_patches.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "commands/node_queries.hpp"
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

namespace {

constexpr records::ColumnMask kIdColumn = kNodeColumns.mask(&TesNode::id);
// A patch writes every column but the id and the date added.
constexpr records::ColumnMask kPatchedColumns =
    kNodeColumns.all & ~kIdColumn & ~kNodeColumns.mask(&TesNode::date_added);
// An upsert's update leaves the external id (the row has it), the pin, expand pin and
// stacking order as they are.
constexpr records::ColumnMask kUpsertUpdatedColumns =
    kPatchedColumns &
    ~kNodeColumns.mask(&TesNode::external_id, &TesNode::is_pinned, &TesNode::is_expand_pinned, &TesNode::z_order);
// An upsert's insert leaves the display flags to the column defaults.
constexpr records::ColumnMask kUpsertInsertedColumns =
    kNodeColumns.all & ~kNodeColumns.mask(&TesNode::is_pinned, &TesNode::is_expand_pinned, &TesNode::z_order,
                                          &TesNode::render_markdown, &TesNode::show_thumbnail);

// `T` is either a plain field or itself an optional, as `title` and `description` are; an empty
// `from` leaves `to` alone.
template <class T, class U>
void take_given(T& to, const std::optional<U>& from) {
  if (!from) return;
  // Has to be `if constexpr`: for a plain field, assigning the optional itself would not compile.
  if constexpr (std::is_same_v<T, std::optional<U>>) to = from;
  else to = *from;
}

// Every field that the body gives, over the node (its parameter values aside).
void merge_given(TesNode& node, const PatchNodeBody& body) {
  take_given(node.title, body.title);
  take_given(node.description, body.description);
  take_given(node.event_date, body.event_date);
  take_given(node.x, body.x);
  take_given(node.y, body.y);
  take_given(node.color, body.color);
  take_given(node.confidence, body.confidence);
  take_given(node.impact_magnitude, body.impact_magnitude);
  // Reaches the row only through patch_node: an upsert's update masks this column out, and its
  // insert sets the id again after the merge.
  take_given(node.external_id, body.external_id);
  take_given(node.tags, body.tags);
  take_given(node.data_source, body.data_source);
  take_given(node.kind, body.kind);
  take_given(node.width, body.width);
  take_given(node.height, body.height);
  take_given(node.render_markdown, body.render_markdown);
  take_given(node.show_thumbnail, body.show_thumbnail);
  // This flag and the two below take effect only in patch_node, since both upsert masks leave them
  // out.
  take_given(node.is_pinned, body.is_pinned);
  take_given(node.is_expand_pinned, body.is_expand_pinned);
  take_given(node.z_order, body.z_order);
}

// The row write and the given parameter values in one transaction, then the node loaded back.
Result<TesNode> write_and_reload(db::Connection& conn, std::string_view sql, const TesNode& node,
                                 records::ColumnMask set, records::ColumnMask key, const PatchNodeBody& body) {
  // The node row goes first, so that on an insert the values are added for a node that is already
  // there.
  TRY(conn.transaction([&]() -> Status {
    TRY(db::write_row(conn, sql, kNodeColumns, node, set, key));
    if (body.param_values) TRY(upsert_node_param_values(conn, node.id, *body.param_values));
    return {};
  }));
  // `node` may differ from the row here. An upsert giving `is_pinned` true over a stored false
  // merges true but does not write it; the reload answers false.
  return load_node(conn, node.id);
}

}  // namespace

Result<std::optional<TesNode>> patch_node(db::Connection& conn, std::string_view id, const PatchNodeBody& body) {
  static const std::string sql = db::update(kNodeColumns, "UPDATE nodes", kPatchedColumns, kIdColumn);
  auto stored = load_node(conn, id);
  // An unreadable row answers none just as a missing one does; the load error is not passed on.
  if (!stored) return std::optional<TesNode>{};
  merge_given(*stored, body);
  return std::optional<TesNode>(TRY(write_and_reload(conn, sql, *stored, kPatchedColumns, kIdColumn, body)));
}

Result<UpsertedNode> upsert_node_by_external_id(db::Connection& conn, const PatchNodeBody& body,
                                                std::string_view external_id) {
  static const std::string update_sql = db::update(kNodeColumns, "UPDATE nodes", kUpsertUpdatedColumns, kIdColumn);
  static const std::string insert_sql = db::insert(kNodeColumns, "INSERT INTO nodes", {}, kUpsertInsertedColumns);
  std::optional<std::string> found = TRY(find_node_id_by_external_id(conn, external_id));
  if (found) {
    // Unlike in patch_node, a failed load is an error here: the external id is taken, so falling
    // through to the insert would be wrong.
    TesNode node = TRY(load_node(conn, *found));
    merge_given(node, body);
    return UpsertedNode{TRY(write_and_reload(conn, update_sql, node, kUpsertUpdatedColumns, kIdColumn, body)), false};
  }
  TesNode node;
  merge_given(node, body);
  node.id = new_uuid_v4();
  node.date_added = now_rfc3339();
  // Set after the merge, so the argument wins over an external id in the body.
  node.external_id = std::string(external_id);
  // The key mask is 0 because an insert has no WHERE clause to bind.
  return UpsertedNode{TRY(write_and_reload(conn, insert_sql, node, kUpsertInsertedColumns, 0, body)), true};
}

}  // namespace tes
