#pragma once
// Data migrations run at every open: values that earlier versions kept in other columns are
// copied into the current ones. Two of them run once and leave a "done" marker in app_settings.
#include <string_view>

#include "db/sqlite.hpp"

namespace tes::db {

inline constexpr std::string_view kShowOnCardMarker = "migration_show_on_card_v1";
inline constexpr std::string_view kEdgeLabelMarker = "migration_edge_label_v1";

// Copies the legacy nodes.category and nodes.status texts into parameter values of the
// "Domain" and "Status" definitions of "Macro Economics"; values a node has are kept.
Status migrate_legacy_category_status(Connection& conn);
// Once: colour-driving node definitions and their values are shown on cards.
Status migrate_show_on_card(Connection& conn);
// Once: an edge without a label takes its legacy notes text.
Status migrate_edge_labels(Connection& conn);

}  // namespace tes::db
