#pragma once
// Calls into the command table as the shell does, collecting the one answer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "dispatch/dispatch.hpp"

namespace tes::test {

struct Dispatched {
  bool known = false;
  int answers = 0;
  Result<std::string> answer = fail("no answer");
};

inline Dispatched dispatch(std::string_view name, std::string_view args,
                           const dispatch::DispatchContext& context = {}) {
  Dispatched out;
  out.known = dispatch::dispatch_command(name, args, context, [&](Result<std::string> r) {
    ++out.answers;
    out.answer = std::move(r);
  });
  return out;
}

// The answer's text, success or failure, for compact comparisons.
inline std::string answer_text(const Dispatched& d) { return d.answer ? *d.answer : "ERR " + d.answer.error(); }

}  // namespace tes::test
