/*
 * Maps the five row counts to JSON keys, each spelled like its member.
 */
#include "records/graph_stats.hpp"

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(GraphStats, req("nodes", &R::nodes), req("edges", &R::edges), req("regions", &R::regions),
                 req("links", &R::links), req("media", &R::media));

}  // namespace tes
