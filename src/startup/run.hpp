#pragma once
// Process start: assembles the desktop shell and hands the main thread to it.
#include <functional>

#include "app/event_sink.hpp"
#include "app/managed_states.hpp"
#include "dispatch/command_handler.hpp"
#include "startup/app_context.hpp"
#include "util/result.hpp"

namespace tes {

// What the shell gives the setup hook: events to the web view and the state registry.
struct AppHandle {
  EventSink& events;
  ManagedStates& states;
};

using SetupHook = std::function<Status(AppHandle)>;

struct ShellParts {
  int argc = 0;
  char** argv = nullptr;
  shell::CommandHandler handler;
  SetupHook setup;
  AppContext context;
  ManagedStates* states = nullptr;
  // Test-only: lets WebKitWebDriver drive the window (TESSARIN_AUTOMATION=1).
  bool automation = false;
};

// Runs the shell; returns the process's exit code when the event loop ends.
using ShellLauncher = int (*)(ShellParts parts);

// Never returns: the process ends when the shell's event loop ends.
[[noreturn]] void run(int argc, char** argv, ShellLauncher launch, const EmbeddedAssets& assets);

// Runs `build` on a thread with an 8 MiB stack and waits for it.
AppContext build_context_on_thread(const EmbeddedAssets& assets);

}  // namespace tes
