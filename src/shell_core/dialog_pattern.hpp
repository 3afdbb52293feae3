#pragma once
// File-dialog filter patterns.
#include <string>
#include <string_view>

namespace tes::shell {

// The glob pattern of a filter extension that matches its name in any case: "jpg" gives
// "*.[jJ][pP][gG]", so IMG.JPG is offered too; "*" stays "*".
std::string dialog_pattern(std::string_view extension);

}  // namespace tes::shell
