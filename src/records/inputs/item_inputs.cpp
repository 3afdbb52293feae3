/*
 * Either list may be left out and reads as empty, so one kind suffices.
 */
#include "records/inputs/item_inputs.hpp"

#include "records/field_table.hpp"

namespace tes {

TES_RECORD_TABLE(ItemIds, def("nodeIds", &R::node_ids), def("edgeIds", &R::edge_ids));

TES_RECORD_TABLE(ItemRecords, def("nodes", &R::nodes), def("edges", &R::edges));

}  // namespace tes
