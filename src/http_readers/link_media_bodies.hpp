#pragma once
// Bodies of the link and media routes that only the HTTP API reads (the node is named by
// the route's path).
#include <cstdint>
#include <optional>
#include <string>

#include "records/field_table.hpp"

namespace tes {

// POST /api/nodes/{id}/links
struct CreateLinkBody {
  std::string url;
  std::optional<std::string> label;
  static const records::Table<CreateLinkBody>& table();
  friend bool operator==(const CreateLinkBody&, const CreateLinkBody&) = default;
};

// PATCH /api/links/{id}: a key without a value leaves the stored one.
struct PatchLinkBody {
  std::optional<std::string> url;
  std::optional<std::string> label;
  static const records::Table<PatchLinkBody>& table();
  friend bool operator==(const PatchLinkBody&, const PatchLinkBody&) = default;
};

// PATCH /api/media/{id}: every key may be left out; there is no `mediaType`.
struct PatchMediaBody {
  std::optional<std::string> label;
  std::optional<bool> show_on_card;
  std::optional<std::int64_t> sort_order;
  std::optional<std::string> src;
  std::optional<std::string> src_type;
  static const records::Table<PatchMediaBody>& table();
  friend bool operator==(const PatchMediaBody&, const PatchMediaBody&) = default;
};

}  // namespace tes
