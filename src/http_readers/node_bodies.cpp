/*
 * Ties the JSON keys of the node bodies to their members and sets which keys a body must hold.
 */
#include "http_readers/node_bodies.hpp"

namespace tes {

TES_RECORD_TABLE(PatchNodeBody, opt("title", &R::title), opt("description", &R::description),
                 opt("eventDate", &R::event_date), opt("x", &R::x), opt("y", &R::y), opt("color", &R::color),
                 opt("confidence", &R::confidence), opt("impactMagnitude", &R::impact_magnitude),
                 opt("paramValues", &R::param_values), opt("externalId", &R::external_id), opt("tags", &R::tags),
                 opt("dataSource", &R::data_source), opt("kind", &R::kind), opt("width", &R::width),
                 opt("height", &R::height), opt("renderMarkdown", &R::render_markdown),
                 opt("showThumbnail", &R::show_thumbnail), opt("isPinned", &R::is_pinned),
                 opt("isExpandPinned", &R::is_expand_pinned), opt("zOrder", &R::z_order));

// All three keys are required, although `x` and `y` start at 0 in the struct: an element without
// one of them is an error, not a move to 0.
TES_RECORD_TABLE(PositionUpdate, req("id", &R::id), req("x", &R::x), req("y", &R::y));

}  // namespace tes
