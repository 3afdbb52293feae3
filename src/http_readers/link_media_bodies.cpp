/*
 * Ties the JSON keys of the link and media bodies to their members; only the `url` of a new link
 * is required.
 */
#include "http_readers/link_media_bodies.hpp"

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(CreateLinkBody, req("url", &R::url), opt("label", &R::label));

TES_RECORD_TABLE(PatchLinkBody, opt("url", &R::url), opt("label", &R::label));

TES_RECORD_TABLE(PatchMediaBody, opt("label", &R::label), opt("showOnCard", &R::show_on_card),
                 opt("sortOrder", &R::sort_order), opt("src", &R::src), opt("srcType", &R::src_type));

}  // namespace tes
