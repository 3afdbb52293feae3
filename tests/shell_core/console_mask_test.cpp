/*
 * Checks that the value after each "token=" is replaced by three asterisks before a line is
 * logged, with the text around it unchanged.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "shell_core/console_mask.hpp"

namespace tes::shell {
namespace {

TEST(ConsoleMask, TokenValuesAreMaskedAndTheRestKept) {
  struct Case {
    std::string_view line, logged;
  } cases[] = {
      {"CONSOLE NETWORK ERROR WebSocket connection to 'ws://127.0.0.1:4321/ws?token=ABCD-EFGH-JK23' failed",
       "CONSOLE NETWORK ERROR WebSocket connection to 'ws://127.0.0.1:4321/ws?token=***' failed"},
      {"GET /api/events?a=1&token=X7Y8&b=2 and https://h/ws?token=Q#frag",
       "GET /api/events?a=1&token=***&b=2 and https://h/ws?token=***#frag"},
      {"token=end", "token=***"},
      {"token=", "token="},
      {"token=a token=b\ntoken=c", "token=*** token=***\ntoken=***"},
      {"no secret here", "no secret here"},
  };
  for (const auto& c : cases) EXPECT_EQ(mask_tokens(c.line), c.logged) << c.line;
}

}  // namespace
}  // namespace tes::shell
