#include "records/inputs/link_media_inputs.hpp"

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(AddLinkInput, req("nodeId", &R::node_id), req("url", &R::url), opt("label", &R::label));

// A new item shows on the card unless told otherwise; an array of five leaves it off.
TES_RECORD_TABLE(AddMediaInput, req("nodeId", &R::node_id), req("label", &R::label), req("src", &R::src),
                 req("srcType", &R::src_type), req("mediaType", &R::media_type),
                 def("showOnCard", &R::show_on_card, true));

}  // namespace tes
