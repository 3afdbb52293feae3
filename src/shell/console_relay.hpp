#pragma once
// Under automation (tests only) the engine writes the page's console to the error stream of its
// processes, which inherit ours; the shell relays that stream with join tokens masked.

namespace tes::shell {

// From now on what is written to `fd`, by this process and the engine's processes started
// after, passes through a pipe that the main loop reads and writes on, line by line and with
// mask_tokens applied, to where `fd` went before.
void relay_masked(int fd);

}  // namespace tes::shell
