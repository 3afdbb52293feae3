/*
 * Ties the JSON keys of an edge patch to its members; the entries follow the array form, so their
 * order matters.
 */
#include "http_readers/edge_bodies.hpp"

namespace tes {

TES_RECORD_TABLE(PatchEdgeBody, opt("paramValues", &R::param_values), opt("externalId", &R::external_id),
                 opt("label", &R::label), opt("color", &R::color), opt("sourceId", &R::source_id),
                 opt("targetId", &R::target_id), opt("sourceHandle", &R::source_handle),
                 opt("targetHandle", &R::target_handle));

}  // namespace tes
