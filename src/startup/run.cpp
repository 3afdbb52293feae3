/*
 * Prepares the process, fills a ShellParts with the command handler, setup hook, states and
 * context, and hands it to the launcher, whose answer becomes the exit code. The handler and the
 * hook share one static dispatch context; its events pointer is null until the hook runs.
 */
#include "startup/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/crash_log.hpp"
#include "app/managed_states.hpp"
#include "assets/embedded_assets.hpp"
#include "dispatch/command_handler.hpp"
#include "dispatch/command_row.hpp"
#include "dispatch/dispatch.hpp"
#include "startup/app_context.hpp"
#include "startup/setup_app.hpp"
#include "util/open_file_limit.hpp"
#include "util/panic.hpp"

namespace tes {
namespace {

constexpr std::size_t kContextStack = 8uz * 1024 * 1024;

// Carries the input and the result between the two threads. It lives on the starting thread's
// stack, so that thread must join before it returns.
struct ContextJob {
  const EmbeddedAssets* assets;
  std::optional<AppContext> result;
};

void* build_context(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  // An exception that left a thread's start function would terminate the process, so a failure
  // travels back as an empty result.
  try {
    job->result = app_context(*job->assets);
  } catch (...) {
    job->result.reset();
  }
  return nullptr;
}

}  // namespace

AppContext build_context_on_thread(const EmbeddedAssets& assets) {
  ContextJob job{&assets, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, build_context, &job);
  pthread_attr_destroy(&attr);
  // pthread_create returns its error number and need not set errno, hence strerror(rc).
  if (rc != 0) die_fatal(Panic("unable to create thread with 8MiB stack: " + std::string(std::strerror(rc))));
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::fputs("tessarin: the desktop shell's generated context failed during its creation\n", stderr);
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*job.result);
}

void run(int argc, char** argv, ShellLauncher launch, const EmbeddedAssets& assets) {
  install_terminate_handler();
  raise_open_file_limit();
  static ManagedStates states;
  ShellParts parts;
  parts.argc = argc;
  parts.argv = argv;
  // The page's commands reach the command table with the states and the window's events
  // that the setup hook is given.
  static dispatch::DispatchContext commands{&states, nullptr};
  parts.handler = [](std::string_view name, std::string_view args, const shell::CommandAnswer& answer) {
    return dispatch::dispatch_command(name, args, commands, answer);
  };
  parts.setup = [](AppHandle app) {
    // Set before setup_app runs, as that starts the work that may lead to commands needing the
    // event sink.
    commands.events = &app.events;
    return setup_app(app);
  };
  parts.states = &states;
  const char* automation = std::getenv("TESSARIN_AUTOMATION");
  // Just the exact value "1" turns this on; an unset variable or any other text leaves it off.
  parts.automation = automation && std::strcmp(automation, "1") == 0;
  parts.context = build_context_on_thread(assets);
  int code = launch(std::move(parts));
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit runs no static destructors, so the static states are not torn down under threads still
  // using them. It need not flush stdio either, hence the two flushes before it.
  std::_Exit(code);
}

}  // namespace tes
