#pragma once
// Single rows and lists of a node's links and media items, for the jobs of the link and media
// routes. Rows are read through kNodeLinkColumns and kNodeMediaColumns (records/node.hpp)
// strictly, so a text that is not UTF-8 or a real sort order fails the row. Callers hold the
// connection for the call (the AppState lock); nothing here locks, writes or keeps state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes {

// The media item with that id: the read back after an add, a change or a file upload. No row
// is "Query returned no rows"; an unreadable row fails with its column error.
Result<NodeMedia> query_node_media_row(db::Connection& conn, std::string_view id);
// The same, with no row answered as nothing: the item before a change.
Result<std::optional<NodeMedia>> find_node_media_row(db::Connection& conn, std::string_view id);

// The link with that id, as query_node_link_row and find_node_media_row read a media item.
Result<NodeLink> query_node_link_row(db::Connection& conn, std::string_view id);
Result<std::optional<NodeLink>> find_node_link_row(db::Connection& conn, std::string_view id);

// The sort order of a new media item of the node: one past its largest, 0 for a node without
// media; a failing read fails.
Result<std::int64_t> query_next_media_sort_order(db::Connection& conn, std::string_view node_id);

// The `src` and `src_type` of the media item with that id; nothing when there is no such item.
Result<std::optional<std::pair<std::string, std::string>>> find_media_source(db::Connection& conn, std::string_view id);

// Adding a link or a media item, for the commands and the routes alike. A new link gets a new id
// and is answered as written. A new media item keeps the id it is given (an uploaded file is
// named after it), goes to the end of its node's list and is answered as written.
Result<NodeLink> insert_node_link(db::Connection& conn, std::string node_id, std::string url,
                                  std::optional<std::string> label);
Result<NodeMedia> insert_node_media(db::Connection& conn, NodeMedia media);

// The node's media items by ascending sort order and its links in the order they were added.
// An unreadable row is left out and a failing step ends the list with the rows read so far;
// only a statement that cannot be prepared fails.
Result<std::vector<NodeMedia>> list_node_media(db::Connection& conn, std::string_view node_id);
Result<std::vector<NodeLink>> list_node_links(db::Connection& conn, std::string_view node_id);

}  // namespace tes
