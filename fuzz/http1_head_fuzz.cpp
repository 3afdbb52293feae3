// libFuzzer target: HTTP/1.1 request heads (and what follows them) read by the real server over
// 127.0.0.1, with the framing and memory budget checks of the harness.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Those that open as HTTP/2 are the other target's.
  if (bytes.starts_with("PRI ")) return 0;
  fuzz::serve(bytes);
  return 0;
}
