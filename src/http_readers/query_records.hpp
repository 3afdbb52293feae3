/*
 * Holds plain structs for the queries and a thin decoder for each. The static `table()` of a
 * struct ties its members to the URL keys, and the generic reader fills the struct through it.
 * Optional members keep an absent key apart from an empty one: `tag=` gives an empty text, a
 * missing `tag` no value.
 */
#pragma once
// The query records of the routes that take named values from the URL, and their readers.
// What a key without a value means is the route's decision.
#include <optional>
#include <string>
#include <string_view>

#include "http_readers/query_reader.hpp"
#include "records/field_table.hpp"

namespace tes {

// GET /api/settings/app
struct AppSettingQuery {
  // Required: a query without it is refused, but `key=` passes with an empty text.
  std::string key;
  static const records::Table<AppSettingQuery>& table();
  friend bool operator==(const AppSettingQuery&, const AppSettingQuery&) = default;
};

// GET /api/edges: filters.
struct EdgeListQuery {
  std::optional<std::string> source_id;
  std::optional<std::string> target_id;
  std::optional<std::string> external_id;
  static const records::Table<EdgeListQuery>& table();
  friend bool operator==(const EdgeListQuery&, const EdgeListQuery&) = default;
};

// GET /api/nodes: filters.
struct NodeListQuery {
  std::optional<std::string> external_id;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  static const records::Table<NodeListQuery>& table();
  friend bool operator==(const NodeListQuery&, const NodeListQuery&) = default;
};

// GET /api/trace
struct TraceQuery {
  std::string from;
  // Stays a text because the reader knows only texts and booleans; the trace route tests the word
  // itself and takes `downstream` when there is none.
  std::optional<std::string> direction;
  static const records::Table<TraceQuery>& table();
  friend bool operator==(const TraceQuery&, const TraceQuery&) = default;
};

// GET /api/nodes/{id}/neighbors
struct NeighborsQuery {
  std::optional<std::string> direction;
  static const records::Table<NeighborsQuery>& table();
  friend bool operator==(const NeighborsQuery&, const NeighborsQuery&) = default;
};

// DELETE /api/tabs/{id}
struct CloseTabQuery {
  // Absent, true and false stay three different states for the route.
  std::optional<bool> delete_db;
  static const records::Table<CloseTabQuery>& table();
  friend bool operator==(const CloseTabQuery&, const CloseTabQuery&) = default;
};

// POST /api/nodes/{id}/media/file and POST /api/media/{id}/file: the uploaded file.
struct MediaFileQuery {
  std::optional<std::string> label;
  std::optional<std::string> media_type;
  std::optional<bool> show_on_card;
  std::optional<std::string> ext;
  static const records::Table<MediaFileQuery>& table();
  friend bool operator==(const MediaFileQuery&, const MediaFileQuery&) = default;
};

// Defines a `decode_` function for a bare query string: `decode_trace_query("from=a")` gives
// `from` as `a` and no direction. A failure stays a QueryError here and is not yet turned into a
// 400 rejection.
#define TES_QUERY_READER(Type, name)                                                       \
  inline std::expected<Type, http_readers::QueryError> decode_##name(std::string_view q) { \
    return http_readers::read_query<Type>(q);                                              \
  }
TES_QUERY_READER(AppSettingQuery, app_setting_query)
TES_QUERY_READER(EdgeListQuery, edge_list_query)
TES_QUERY_READER(NodeListQuery, node_list_query)
TES_QUERY_READER(TraceQuery, trace_query)
TES_QUERY_READER(NeighborsQuery, neighbors_query)
TES_QUERY_READER(CloseTabQuery, close_tab_query)
TES_QUERY_READER(MediaFileQuery, media_file_query)
#undef TES_QUERY_READER

}  // namespace tes
