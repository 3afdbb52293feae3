#pragma once
// Node link and media commands: one link or media item at a time.
#include <cstdint>
#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "records/inputs/link_media_inputs.hpp"
#include "records/node.hpp"
#include "util/result.hpp"

namespace tes {

// Adds a link under a new id and answers it as given (not read back).
Result<NodeLink> add_node_link(SharedAppState& state, const AddLinkInput& input);
Status delete_node_link(SharedAppState& state, const std::string& id);
// Adds a media item at the end of the node's list: one past its largest sort order (0 first).
Result<NodeMedia> add_node_media(SharedAppState& state, const AddMediaInput& input);
// Changes label (absent: ""), source and source type; answers the item as stored.
Result<NodeMedia> update_node_media(SharedAppState& state, const std::string& id,
                                    const std::optional<std::string>& label, const std::string& src,
                                    const std::string& src_type);
Status update_node_media_sort_order(SharedAppState& state, const std::string& id, std::int64_t sort_order);
Status update_node_media_show_on_card(SharedAppState& state, const std::string& id, bool show_on_card);
Status delete_node_media(SharedAppState& state, const std::string& id);

}  // namespace tes
