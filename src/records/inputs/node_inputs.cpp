/*
 * Binds the node inputs to their JSON keys, in the order the array form takes them. The kind of
 * each entry decides what an omission does: it is refused, leaves an empty optional, or falls back
 * to a default.
 */
#include "records/inputs/node_inputs.hpp"

#include "records/field_table.hpp"
#include "records/node.hpp"

namespace tes {

// The value may be null, but both flags must be given; the false in the struct does not stand in
// for a missing key.
TES_RECORD_TABLE(NodeParamValueInput, req("paramDefId", &R::param_def_id), opt("value", &R::value),
                 req("isEnabled", &R::is_enabled), req("showOnCard", &R::show_on_card));

// The array form needs its first eight elements; the five after them may be left off.
TES_RECORD_TABLE(CreateNodeInput, req("title", &R::title), opt("description", &R::description),
                 opt("eventDate", &R::event_date), req("x", &R::x), req("y", &R::y), opt("color", &R::color),
                 opt("confidence", &R::confidence), opt("impactMagnitude", &R::impact_magnitude),
                 def("paramValues", &R::param_values), opt_def("externalId", &R::external_id), def("tags", &R::tags),
                 opt_def("dataSource", &R::data_source), def("kind", &R::kind, default_node_kind));

// The id comes first, so every shared element up to paramValues sits one place later than in the
// creation array: title is second, x fifth. Tags left off read the same as an empty list.
TES_RECORD_TABLE(UpdateNodeInput, req("id", &R::id), req("title", &R::title), opt("description", &R::description),
                 opt("eventDate", &R::event_date), req("x", &R::x), req("y", &R::y), opt("color", &R::color),
                 opt("confidence", &R::confidence), opt("impactMagnitude", &R::impact_magnitude),
                 def("paramValues", &R::param_values), def("tags", &R::tags));

TES_RECORD_TABLE(NodePosition, req("id", &R::id), req("x", &R::x), req("y", &R::y));

TES_RECORD_TABLE(NodeZOrder, req("id", &R::id), req("zOrder", &R::z_order));

// A move that raises nothing may leave zOrders off, while positions must be present even if empty.
TES_RECORD_TABLE(NodeMovesInput, req("positions", &R::positions), def("zOrders", &R::z_orders));

// Zero, false and an empty list count as given: {"x": 0} sets x to 0 and leaves y without a value.
TES_RECORD_TABLE(PatchNodeBody, opt("title", &R::title), opt("description", &R::description),
                 opt("eventDate", &R::event_date), opt("x", &R::x), opt("y", &R::y), opt("color", &R::color),
                 opt("confidence", &R::confidence), opt("impactMagnitude", &R::impact_magnitude),
                 opt("paramValues", &R::param_values), opt("externalId", &R::external_id), opt("tags", &R::tags),
                 opt("dataSource", &R::data_source), opt("kind", &R::kind), opt("width", &R::width),
                 opt("height", &R::height), opt("renderMarkdown", &R::render_markdown),
                 opt("showThumbnail", &R::show_thumbnail), opt("isPinned", &R::is_pinned),
                 opt("isExpandPinned", &R::is_expand_pinned), opt("zOrder", &R::z_order));

// The array form keeps a place for both sizes, as in ["n1", null, 80].
TES_RECORD_TABLE(NodeSizeInput, req("id", &R::id), opt("width", &R::width), opt("height", &R::height));

// Same keys as NodePosition but a separate table, so a change to one does not reach the other.
TES_RECORD_TABLE(PositionUpdate, req("id", &R::id), req("x", &R::x), req("y", &R::y));

}  // namespace tes
