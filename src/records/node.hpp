/*
 * Holds a node in memory and describes it twice: once for JSON, through the table() of each
 * struct, and once for storage, through the column lists at the end. In memory and in JSON the
 * links, media and parameter values are nested in the node; in storage they are rows of their own
 * that carry a node_id. A new member therefore needs an entry in the field table in node.cpp and,
 * if it is to be stored, one in the column list as well.
 */
#pragma once
// A graph node with its links, media items and parameter values, and their JSON forms.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "records/columns.hpp"
#include "records/field_table.hpp"

namespace tes {

// Repeats the owning node's id although it sits inside that node's list, because the stored row
// stands alone and has nothing else to tie it to the node.
struct NodeLink {
  std::string id;
  std::string node_id;
  std::string url;
  // May be absent, unlike the label of a media item, which is a required string.
  std::optional<std::string> label;
  static const records::Table<NodeLink>& table();
  friend bool operator==(const NodeLink&, const NodeLink&) = default;
};

// Every field is required in JSON, so the initialisers of sort_order and show_on_card matter only
// for items made in code.
struct NodeMedia {
  std::string id;
  std::string node_id;
  std::string label;
  std::string src;
  std::string src_type;
  std::string media_type;
  // The order is data and not list position: sorting or moving elements in the media vector does
  // not change it.
  std::int64_t sort_order = 0;
  bool show_on_card = false;
  static const records::Table<NodeMedia>& table();
  friend bool operator==(const NodeMedia&, const NodeMedia&) = default;
};

// The value a node holds for one parameter definition, linked to it by param_def_id.
struct NodeParamValue {
  std::string id;
  std::string node_id;
  std::string param_def_id;
  // Optional apart from is_enabled, so a switched-off entry can still hold a value and an enabled
  // one can have none.
  std::optional<std::string> value;
  bool is_enabled = false;
  bool show_on_card = false;
  static const records::Table<NodeParamValue>& table();
  friend bool operator==(const NodeParamValue&, const NodeParamValue&) = default;
};

// The kind of a node whose `kind` is absent.
std::string default_node_kind();

// The default equality compares the nested lists in order, so the same links in another sequence
// make two nodes unequal. It also compares doubles directly, so a node with a NaN coordinate is
// not equal even to itself.
struct TesNode {
  std::string id;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> event_date;
  std::string date_added;
  double x = 0;
  double y = 0;
  std::optional<std::string> color;
  // An absent confidence or impact magnitude is distinct from zero, so test for a value before
  // doing arithmetic with either.
  std::optional<std::int64_t> confidence;
  std::optional<std::int64_t> impact_magnitude;
  std::optional<std::string> external_id;
  std::vector<std::string> tags;
  // Keeps arbitrary JSON with no fixed shape; as it has no plain column type, it is stored through
  // json_col, as tags is.
  std::optional<json::Value> data_source;
  std::vector<NodeLink> links;
  std::vector<NodeMedia> media;
  std::vector<NodeParamValue> param_values;
  bool is_pinned = false;
  bool is_expand_pinned = false;
  std::int64_t z_order = 0;
  // Calls the function so that the word is written in one place; the field table passes the same
  // function.
  std::string kind = default_node_kind();
  // Without a value the node has no size of its own, which is not the same as a width of 0.
  std::optional<double> width;
  std::optional<double> height;
  // These two start as true, unlike the other flags of the node, so a value-initialised node
  // renders markdown and shows its thumbnail.
  bool render_markdown = true;
  bool show_thumbnail = true;
  static const records::Table<TesNode>& table();
  friend bool operator==(const TesNode&, const TesNode&) = default;
};

// The stored rows: the table `nodes` and its three sub-tables. A node's row leaves out its
// links, media and parameter values.
inline constexpr records::Columns kNodeColumns{records::col("id", &TesNode::id),
                                               records::col("title", &TesNode::title),
                                               records::col("description", &TesNode::description),
                                               records::col("event_date", &TesNode::event_date),
                                               records::col("date_added", &TesNode::date_added),
                                               records::col("x", &TesNode::x),
                                               records::col("y", &TesNode::y),
                                               records::col("color", &TesNode::color),
                                               records::col("confidence", &TesNode::confidence),
                                               records::col("impact_magnitude", &TesNode::impact_magnitude),
                                               records::col("external_id", &TesNode::external_id),
                                               records::json_col("tags", &TesNode::tags),
                                               records::json_col("data_source", &TesNode::data_source),
                                               records::col("is_pinned", &TesNode::is_pinned),
                                               records::col("is_expand_pinned", &TesNode::is_expand_pinned),
                                               records::col("z_order", &TesNode::z_order),
                                               records::col("kind", &TesNode::kind),
                                               records::col("width", &TesNode::width),
                                               records::col("height", &TesNode::height),
                                               records::col("render_markdown", &TesNode::render_markdown),
                                               records::col("show_thumbnail", &TesNode::show_thumbnail)};

// The names are the stored snake_case ones, so node_id here is nodeId in JSON; the two spellings
// must not be mixed.
inline constexpr records::Columns kNodeLinkColumns{
    records::col("id", &NodeLink::id), records::col("node_id", &NodeLink::node_id), records::col("url", &NodeLink::url),
    records::col("label", &NodeLink::label)};

// Covers all eight members, so a media item can be rebuilt from its row alone.
inline constexpr records::Columns kNodeMediaColumns{records::col("id", &NodeMedia::id),
                                                    records::col("node_id", &NodeMedia::node_id),
                                                    records::col("label", &NodeMedia::label),
                                                    records::col("src", &NodeMedia::src),
                                                    records::col("src_type", &NodeMedia::src_type),
                                                    records::col("media_type", &NodeMedia::media_type),
                                                    records::col("sort_order", &NodeMedia::sort_order),
                                                    records::col("show_on_card", &NodeMedia::show_on_card)};

// value is the one column here bound to an optional member, so it is the one that may have nothing
// to store.
inline constexpr records::Columns kNodeParamValueColumns{records::col("id", &NodeParamValue::id),
                                                         records::col("node_id", &NodeParamValue::node_id),
                                                         records::col("param_def_id", &NodeParamValue::param_def_id),
                                                         records::col("value", &NodeParamValue::value),
                                                         records::col("is_enabled", &NodeParamValue::is_enabled),
                                                         records::col("show_on_card", &NodeParamValue::show_on_card)};

}  // namespace tes
