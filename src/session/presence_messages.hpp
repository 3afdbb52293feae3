#pragma once
// The texts of the presence socket: a peer's colour, the welcome, and the stamping of what a
// peer sends (its id and colour set, compact, every object's keys in byte order).
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tes::session {

inline constexpr std::array<std::string_view, 8> kPresencePalette = {
    "#e0566a", "#4ea1d3", "#5fb878", "#c98bdb", "#e0934e", "#56c2c2", "#b0b04e", "#d36aa1",
};

// The longest text a peer may send; a longer one is dropped unread.
inline constexpr std::size_t kPresenceMessageLimit = 8192;

// The palette colour of a peer id: h = h * 31 + byte over its text, wrapping at 2^32.
std::string_view presence_color(std::string_view peer_id);

// {"id":peer_id,"type":"welcome"}
std::string presence_welcome(std::string_view peer_id);

// The peer's text stamped with its id and colour, or nothing when the text is too long,
// is not JSON or is JSON but no object.
std::optional<std::string> stamp_presence_message(std::string_view text, std::string_view peer_id,
                                                  std::string_view color);

}  // namespace tes::session
