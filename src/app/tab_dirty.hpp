#pragma once
// The active tab's dirty flag with its graph hashed outside the state lock, so that commands
// on the window's thread (every edit takes the lock) never wait for a whole read of the graph.
#include "app/app_state.hpp"
#include "app/tabs.hpp"
#include "util/result.hpp"

namespace tes {

// Recomputes the active tab's dirty flag as compute_tab_dirty does. Where the graph must be
// hashed, a read snapshot of the tab's database is pinned under the lock together with the
// content stamp it holds; the snapshot is hashed with the lock released and the flag set from
// it only while the stamp is still the tab's. A write meanwhile starts the check again; after
// a few such writes the last check hashes under the lock. A saved hash still being computed
// is waited for with the lock released. Fails only on a poisoned lock, unless `through_poison`.
Status refresh_active_tab_dirty(SharedAppState& state, GraphHashFn hash, bool through_poison = false);

}  // namespace tes
