#pragma once
// Keys in order, the last repeated key winning: the one rule for objects read in key
// order, for the hash form and for records read from a value tree.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "json/value.hpp"

namespace tes::json {

// Stable-sorts the items by key (bytes, a prefix first) and keeps the last item of each
// run of equal keys.
template <class T, class KeyOf>
void order_by_key(std::vector<T>& items, KeyOf key_of) {
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key_of(a) < key_of(b); });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i + 1 < items.size() && key_of(items[i + 1]) == key_of(items[i])) continue;
    if (kept != i) items[kept] = std::move(items[i]);
    ++kept;
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

inline void order_by_key(Object& members) {
  order_by_key(members, [](const Member& m) -> const std::string& { return m.first; });
}

}  // namespace tes::json
