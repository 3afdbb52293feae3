#pragma once
// The change bus: every change to a graph, from the HTTP routes or from the interface's
// `publish_change`, is broadcast to every open event stream. It holds the last 256 events;
// a receiver that falls behind skips to the oldest one still held. A send with no receiver
// drops the event and is not an error.
#include <string>
#include <string_view>

#include "app/broadcast_ring.hpp"
#include "records/field_table.hpp"

namespace tes {

// One change: kind (node, edge, region, link, media, tab, settings, graph) and action
// (created, updated, deleted, activated, reloaded, changed).
struct ChangeEvent {
  std::string kind;
  std::string action;
  static const records::Table<ChangeEvent>& table();
  friend bool operator==(const ChangeEvent&, const ChangeEvent&) = default;
};

ChangeEvent change_event(std::string_view kind, std::string_view action);

// The bus itself: one broadcast ring of capacity 256. An event stream that falls behind
// skips to the oldest event still held.
using ChangeBus = BroadcastRing<ChangeEvent>;
using ChangeReceiver = RingReceiver<ChangeEvent>;
using ChangeRecv = RingRecv<ChangeEvent>;

}  // namespace tes
