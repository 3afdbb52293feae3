/*
 * Defines the field tables through which nodes and their links, media and parameter values are
 * read from and written to JSON. The node's table refers to the three smaller records by member
 * type, so a nested list is handled by the element's own table.
 */
#include "records/node.hpp"

#include <string>

#include "records/field_table.hpp"

namespace tes {

// Used twice, by the initialiser of TesNode::kind and by the table below, so a node built in code
// and one read without a kind agree.
std::string default_node_kind() { return "standard"; }

TES_RECORD_TABLE(NodeLink, req("id", &R::id), req("nodeId", &R::node_id), req("url", &R::url), opt("label", &R::label));

TES_RECORD_TABLE(NodeMedia, req("id", &R::id), req("nodeId", &R::node_id), req("label", &R::label), req("src", &R::src),
                 req("srcType", &R::src_type), req("mediaType", &R::media_type), req("sortOrder", &R::sort_order),
                 req("showOnCard", &R::show_on_card));

TES_RECORD_TABLE(NodeParamValue, req("id", &R::id), req("nodeId", &R::node_id), req("paramDefId", &R::param_def_id),
                 opt("value", &R::value), req("isEnabled", &R::is_enabled), req("showOnCard", &R::show_on_card));

// links and paramValues are required while media may be missing, so a node without a media key can
// be read but one without links cannot. The true given for renderMarkdown and showThumbnail
// repeats the initialisers in TesNode; change both together or nodes read from JSON will differ
// from those made in code.
TES_RECORD_TABLE(TesNode, req("id", &R::id), req("title", &R::title), opt("description", &R::description),
                 opt("eventDate", &R::event_date), req("dateAdded", &R::date_added), req("x", &R::x), req("y", &R::y),
                 opt("color", &R::color), opt("confidence", &R::confidence),
                 opt("impactMagnitude", &R::impact_magnitude), opt_def("externalId", &R::external_id),
                 def("tags", &R::tags), opt_def("dataSource", &R::data_source), req("links", &R::links),
                 def("media", &R::media), req("paramValues", &R::param_values), def("isPinned", &R::is_pinned),
                 def("isExpandPinned", &R::is_expand_pinned), def("zOrder", &R::z_order),
                 def("kind", &R::kind, default_node_kind), opt_def("width", &R::width), opt_def("height", &R::height),
                 def("renderMarkdown", &R::render_markdown, true), def("showThumbnail", &R::show_thumbnail, true));

}  // namespace tes
