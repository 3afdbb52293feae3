#pragma once
// Inputs of the commands that add a link or a media item to a node.
#include <optional>
#include <string>

#include "records/field_table.hpp"

namespace tes {

struct AddLinkInput {
  std::string node_id;
  std::string url;
  std::optional<std::string> label;
  static const records::Table<AddLinkInput>& table();
  friend bool operator==(const AddLinkInput&, const AddLinkInput&) = default;
};

struct AddMediaInput {
  std::string node_id;
  std::string label;
  std::string src;
  std::string src_type;
  std::string media_type;
  bool show_on_card = true;
  static const records::Table<AddMediaInput>& table();
  friend bool operator==(const AddMediaInput&, const AddMediaInput&) = default;
};

}  // namespace tes
