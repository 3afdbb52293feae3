#pragma once
// Room in a string for bytes about to be written into it.
#include <cstddef>
#include <string>

namespace tes {

// Makes `s` `size` bytes long, leaving the bytes past its old length unset, for a caller that
// fills them in. The size is given back as asked: when the string grows into a new block, this
// standard library hands resize_and_overwrite's operation the new block's capacity (up to twice
// the old one) instead of `size`, and a string that took that would end in unset bytes.
inline void resize_for_overwrite(std::string& s, std::size_t size) {
  s.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
}

}  // namespace tes
