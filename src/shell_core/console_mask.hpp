#pragma once
// The page's console lines as the shell logs them under automation: join tokens masked.
#include <string>
#include <string_view>

namespace tes::shell {

// The text with the value of every "token=" (a query parameter such as the presence socket's
// "/ws?token=…") replaced by "***"; a value ends at a blank, a quote, "&", "#", "<", ">", ")",
// "," or ";".
std::string mask_tokens(std::string_view text);

}  // namespace tes::shell
