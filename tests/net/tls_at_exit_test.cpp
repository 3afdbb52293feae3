// OpenSSL while the process exits: the event loops run on detached threads until the process
// ends, so a TLS connection may still be closing on one of them after every exit handler has
// run. The library must still be whole then.
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "net/runtime.hpp"
#include "tls/tls_config.hpp"

namespace tes {
namespace {

std::atomic<bool> checking{false};

// Registered before main, so it runs after any exit handler registered once the program runs:
// as late as a loop thread may still use the library.
[[maybe_unused]] const int last_exit_handler = std::atexit([] {
  if (!checking) return;
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) ::_exit(3);
  SSL_CTX_free(ctx);
});

TEST(TlsAtExit, TheLibraryIsWholeAfterTheLastExitHandler) {
  EXPECT_EXIT(
      {
        checking = true;
        TlsConfig pinned = pinned_client_config(std::string(64, 'a'));
        // Held on a loop until the process ends, as a connection still closing would be.
        net::run_on_loop([pinned] {});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tes
