#pragma once
// Sets or clears TESSARIN_DEBUG for one test and restores it as it was afterwards.
#include <cstdlib>
#include <optional>
#include <string>

namespace tes::test {

class DebugFlag {
 public:
  DebugFlag() {
    if (const char* v = std::getenv("TESSARIN_DEBUG")) saved_ = v;
  }
  ~DebugFlag() {
    if (saved_) setenv("TESSARIN_DEBUG", saved_->c_str(), 1);
    else unsetenv("TESSARIN_DEBUG");
  }
  DebugFlag(const DebugFlag&) = delete;
  DebugFlag& operator=(const DebugFlag&) = delete;

  void set(const char* value) { setenv("TESSARIN_DEBUG", value, 1); }
  void unset() { unsetenv("TESSARIN_DEBUG"); }

 private:
  std::optional<std::string> saved_;
};

}  // namespace tes::test
