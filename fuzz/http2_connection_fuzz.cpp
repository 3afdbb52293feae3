// libFuzzer target: an HTTP/2 connection fed raw frames (the input, after the connection
// preface) on the real server over 127.0.0.1, with the memory budget and framing checks of
// the harness.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
  bytes.append(reinterpret_cast<const char*>(data), size);
  fuzz::serve(bytes);
  return 0;
}
