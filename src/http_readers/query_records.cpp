/*
 * Ties the URL keys of each query record to its members; only `key` and `from` are required, every
 * other key may be left out.
 */
#include "http_readers/query_records.hpp"

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(AppSettingQuery, req("key", &R::key));

TES_RECORD_TABLE(EdgeListQuery, opt("sourceId", &R::source_id), opt("targetId", &R::target_id),
                 opt("externalId", &R::external_id));

TES_RECORD_TABLE(NodeListQuery, opt("externalId", &R::external_id), opt("tag", &R::tag), opt("search", &R::search));

TES_RECORD_TABLE(TraceQuery, req("from", &R::from), opt("direction", &R::direction));

TES_RECORD_TABLE(NeighborsQuery, opt("direction", &R::direction));

// A boolean that is not spelled out fails the whole query: `deleteDb=1` is refused, not read as
// false.
TES_RECORD_TABLE(CloseTabQuery, opt("deleteDb", &R::delete_db));

TES_RECORD_TABLE(MediaFileQuery, opt("label", &R::label), opt("mediaType", &R::media_type),
                 opt("showOnCard", &R::show_on_card), opt("ext", &R::ext));

}  // namespace tes
