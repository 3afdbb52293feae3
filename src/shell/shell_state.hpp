#pragma once
// What the shell's GTK callbacks share: one per process, used on the main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "startup/run.hpp"

namespace tes::shell {

class WindowEventSink;

struct Shell {
  ShellParts parts;
  GtkApplication* app = nullptr;
  GtkWindow* window = nullptr;  // the window "main" (null when gone)
  WebKitWebView* view = nullptr;
  bool close_handler = false;  // the page takes the window's close request
  bool started = false;
  std::string last_dialog_folder;  // the folder of the last file dialog's answer in this run
  std::unique_ptr<WindowEventSink> events;
};

// Un-minimises and focuses the window "main"; the hand-over's arguments are ignored.
void focus_main_window(Shell& shell);

// Runs a GTK callback body; a fatal error in it ends the process through the crash hook.
template <class F>
auto guarded(F&& body) noexcept -> decltype(body());

}  // namespace tes::shell

#include "app/crash_log.hpp"

template <class F>
auto tes::shell::guarded(F&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    die_fatal(panic_from_exception(std::current_exception()));
  }
}
