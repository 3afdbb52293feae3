// Fatal failures with their source location.
#include "util/panic.hpp"

#include <source_location>
#include <string>
#include <utility>

namespace tes {

// The text is built once here, so what() can return a pointer into it without allocating.
Panic::Panic(std::source_location where) : where_(where) { text_ = "panicked at " + location_text(); }

Panic::Panic(std::string message, std::source_location where) : where_(where), message_(std::move(message)) {
  // The parameter has been moved from by now, so the text comes from message_.
  text_ = "panicked at " + location_text() + ":\n" + *message_;
}

std::string Panic::location_text() const {
  return std::string(where_.file_name()) + ":" + std::to_string(where_.line()) + ":" + std::to_string(where_.column());
}

}  // namespace tes
