// The shell's own operations granted to the window "main": file dialogs, clipboard text,
// opening URLs, the close request and destroying the window; under automation (tests only)
// also a file drag.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/managed_states.hpp"
#include "dispatch/command_handler.hpp"
#include "shell/bridge.hpp"
#include "shell/drops.hpp"
#include "shell/shell_state.hpp"
#include "shell_core/dialog_pattern.hpp"
#include "shell_core/urls.hpp"

namespace tes::shell {
namespace {

// Nothing comes back when `args` is null or no object, or when the key is missing or holds another
// type, so callers can't tell these apart. An empty string counts as present. JSC hands out both
// the property and the char buffer as owned, hence the unref and the g_free.
std::optional<std::string> string_arg(JSCValue* args, const char* key) {
  if (!args || !jsc_value_is_object(args)) return std::nullopt;
  JSCValue* v = jsc_value_object_get_property(args, key);
  std::optional<std::string> out;
  if (jsc_value_is_string(v)) {
    char* s = jsc_value_to_string(v);
    out = s;
    g_free(s);
  }
  g_object_unref(v);
  return out;
}

// Only a real JavaScript `true` counts: a missing key, 1 or "true" all give false.
bool bool_arg(JSCValue* args, const char* key) {
  if (!args || !jsc_value_is_object(args)) return false;
  JSCValue* v = jsc_value_object_get_property(args, key);
  bool out = jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
  g_object_unref(v);
  return out;
}

// Each item carries its own reference, which the caller must drop after use. Null or a non-array
// gives an empty list, so callers may pass a property without checking it first.
std::vector<JSCValue*> array_items(JSCValue* array) {
  std::vector<JSCValue*> items;
  if (!array || !jsc_value_is_array(array)) return items;
  JSCValue* length = jsc_value_object_get_property(array, "length");
  auto n = jsc_value_to_int32(length);
  g_object_unref(length);
  for (gint32 i = 0; i < n; ++i) items.push_back(jsc_value_object_get_property_at_index(array, static_cast<guint>(i)));
  return items;
}

// A missing or non-numeric key reads as 0, the same as an explicit 0.
int int_arg(JSCValue* args, const char* key) {
  if (!args || !jsc_value_is_object(args)) return 0;
  JSCValue* v = jsc_value_object_get_property(args, key);
  int out = jsc_value_is_number(v) ? jsc_value_to_int32(v) : 0;
  g_object_unref(v);
  return out;
}

// Items that are not strings are skipped, so the result can be shorter than the page's array and
// positions may shift.
std::vector<std::string> strings_arg(JSCValue* args, const char* key) {
  std::vector<std::string> out;
  if (!args || !jsc_value_is_object(args)) return out;
  JSCValue* list = jsc_value_object_get_property(args, key);
  for (JSCValue* item : array_items(list)) {
    if (jsc_value_is_string(item)) {
      char* s = jsc_value_to_string(item);
      out.emplace_back(s);
      g_free(s);
    }
    g_object_unref(item);
  }
  g_object_unref(list);
  return out;
}

// Turns each entry of `filters` into a GtkFileFilter. The new filter has a floating reference that
// the chooser takes over, so it is not released here.
void add_filters(GtkFileChooser* chooser, JSCValue* args) {
  if (!args || !jsc_value_is_object(args)) return;
  JSCValue* filters = jsc_value_object_get_property(args, "filters");
  for (JSCValue* f : array_items(filters)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, string_arg(f, "name").value_or("").c_str());
    // An entry that is no object has no extensions to read. array_items accepts the null, and the
    // filter is still added, with an empty name and no patterns.
    JSCValue* exts = jsc_value_is_object(f) ? jsc_value_object_get_property(f, "extensions") : nullptr;
    for (JSCValue* e : array_items(exts)) {
      if (jsc_value_is_string(e)) {
        char* ext = jsc_value_to_string(e);
        gtk_file_filter_add_pattern(filter, dialog_pattern(ext).c_str());
        g_free(ext);
      }
      g_object_unref(e);
    }
    if (exts) g_object_unref(exts);
    gtk_file_chooser_add_filter(chooser, filter);
    g_object_unref(f);
  }
  g_object_unref(filters);
}

// Relative paths are refused because g_file_test would resolve them against the working folder.
bool is_folder(const std::string& path) {
  return g_path_is_absolute(path.c_str()) && g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

// "/a/b.png" gives "/a". A bare "b.png" gives ".", which is_folder then refuses as relative.
std::string folder_of(const std::string& path) {
  char* dir = g_path_get_dirname(path.c_str());
  std::string out = dir;
  g_free(dir);
  return out;
}

// Where a dialog opens when its default path names no folder (never the program's working
// folder): the folder of the active tab's file, else that of the last answer in this run,
// else the home folder.
std::string starting_folder(Shell& shell) {
  if (shell.parts.states && shell.parts.states->app_state) {
    std::optional<std::string> file;
    {
      // The inner block limits how long the state stays locked: the path is copied out, and the
      // disk is tested only afterwards.
      auto state = shell.parts.states->app_state->lock();
      auto tab = state->tabs.find(state->active_tab_id);
      if (tab != state->tabs.end()) file = tab->second.save_path;
    }
    if (file && is_folder(folder_of(*file))) return folder_of(*file);
  }
  // Before the first answer this field is empty, which is_folder refuses, so the home folder is
  // used.
  if (is_folder(shell.last_dialog_folder)) return shell.last_dialog_folder;
  return g_get_home_dir();
}

// Points the dialog at a default path: a folder opens in it, a file is preselected; a bare
// name is proposed in the starting folder.
void set_default_path(Shell& shell, GtkFileChooser* chooser, const std::optional<std::string>& path, bool saving) {
  if (path && is_folder(*path)) {
    gtk_file_chooser_set_current_folder(chooser, path->c_str());
    return;
  }
  // With an existing "/home/a", the path "/home/a/x.png" is placed even if x.png doesn't exist
  // yet; a bare "x.png" is not.
  const bool placed = path && is_folder(folder_of(*path));
  gtk_file_chooser_set_current_folder(chooser, placed ? folder_of(*path).c_str() : starting_folder(shell).c_str());
  // The basename of an empty path is ".", which would otherwise be proposed as a file name.
  if (!path || path->empty()) return;
  char* base = g_path_get_basename(path->c_str());
  // Saving may propose a name that doesn't exist yet; opening preselects only a file that is
  // there.
  if (saving) gtk_file_chooser_set_current_name(chooser, base);
  else if (placed && g_file_test(path->c_str(), G_FILE_TEST_EXISTS))
    gtk_file_chooser_set_filename(chooser, path->c_str());
  g_free(base);
}

// State of one open dialog, allocated by show_dialog and deleted by on_dialog_response. The shell
// is only borrowed and must outlive the dialog.
struct DialogCall {
  ReplyPtr reply;
  bool multiple = false;
  Shell* shell = nullptr;
  bool directory = false;
};

// Later dialogs start where this answer was.
void remember_folder(const DialogCall& call, const char* chosen) {
  if (chosen) call.shell->last_dialog_folder = call.directory ? std::string(chosen) : folder_of(chosen);
}

// Answers the page and ends the dialog: the DialogCall is deleted and the reference from
// show_dialog dropped, so neither may be used afterwards. Any response but accept resolves to null
// rather than rejecting, so a cancelled dialog is no error for the page.
void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  guarded([&] {
    auto* call = static_cast<DialogCall*>(data);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    if (response != GTK_RESPONSE_ACCEPT) {
      call->reply->resolve_null();
    } else if (call->multiple) {
      // The list owns the strings and `names` only borrows them, so the list is freed after the
      // JavaScript array has been built.
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      std::vector<char*> names;
      for (GSList* l = files; l; l = l->next) names.push_back(static_cast<char*>(l->data));
      if (!names.empty()) remember_folder(*call, names.front());
      // jsc_value_new_array_from_strv finds the end of the array by this null pointer.
      names.push_back(nullptr);
      call->reply->resolve_value(jsc_value_new_array_from_strv(call->reply->context(), names.data()));
      g_slist_free_full(files, g_free);
    } else {
      // GTK returns null when the choice has no local file name; the page then gets null, as after
      // a cancel.
      char* name = gtk_file_chooser_get_filename(chooser);
      remember_folder(*call, name);
      if (name) call->reply->resolve_value(jsc_value_new_string(call->reply->context(), name));
      else call->reply->resolve_null();
      g_free(name);
    }
    delete call;
    g_object_unref(dialog);
  });
}

// Returns while the dialog is still open; the reply travels in the DialogCall and is answered by
// on_dialog_response. For saving, `directory` and `multiple` are ignored.
void show_dialog(Shell& shell, JSCValue* args, ReplyPtr reply, bool saving) {
  bool directory = !saving && bool_arg(args, "directory");
  bool multiple = !saving && bool_arg(args, "multiple");
  auto action = saving      ? GTK_FILE_CHOOSER_ACTION_SAVE
                : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                            : GTK_FILE_CHOOSER_ACTION_OPEN;
  auto title = string_arg(args, "title").value_or(saving ? "Save" : "Open");
  // A native dialog is no widget and its parent window does not own it, so this reference keeps it
  // alive until the response handler releases it.
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), shell.window, action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // GTK asks before an existing file is accepted, so an accepted name has already been confirmed.
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, args);
  set_default_path(shell, chooser, string_arg(args, "defaultPath"), saving);
  auto* call = new DialogCall{std::move(reply), multiple, &shell, directory};
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), call);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// The text arrives later through a C callback that carries a single pointer, so the reply moves
// into a heap-held ReplyPtr, which the callback deletes after answering. A clipboard without text
// resolves to null.
void read_clipboard(ReplyPtr reply) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_request_text(
      clipboard,
      [](GtkClipboard*, const gchar* text, gpointer data) {
        guarded([&] {
          auto* held = static_cast<ReplyPtr*>(data);
          if (text) (*held)->resolve_value(jsc_value_new_string((*held)->context(), text));
          else (*held)->resolve_null();
          delete held;
        });
      },
      new ReplyPtr(std::move(reply)));
}

}  // namespace

// Runs one operation for the page. `cmd` must have at least six characters, as substr throws on a
// shorter one; the first six are dropped and the rest is matched against the granted operations.
// Dialogs and clipboard reads take the reply along and answer later.
void run_shell_op(Shell& shell, const std::string& cmd, JSCValue* args, ReplyPtr reply) {
  std::string op = cmd.substr(6);
  auto& grants = shell.parts.context.granted_shell_ops;
  // The file drag needs no grant but works only under automation, unless it is granted explicitly.
  bool granted = std::find(grants.begin(), grants.end(), op) != grants.end() ||
                 (op == "automation_drag" && shell.parts.automation);
  // An operation without a grant gets the same answer as an unknown command, and so does every
  // operation once the window is gone.
  if (!granted || shell.window == nullptr) {
    reply->reject(command_not_found(cmd));
    return;
  }
  if (op == "dialog_open" || op == "dialog_save") {
    show_dialog(shell, args, std::move(reply), op == "dialog_save");
  } else if (op == "clipboard_read_text") {
    read_clipboard(std::move(reply));
  } else if (op == "clipboard_write_text") {
    auto text = string_arg(args, "text");
    if (!text) return reply->reject("invalid args `text` for command `" + cmd + "`: missing required key text");
    // GTK copies the text, so the local string may end with this branch.
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text->c_str(), static_cast<gint>(text->size()));
    reply->resolve_null();
  } else if (op == "open_url") {
    auto url = string_arg(args, "url");
    if (!url) return reply->reject("invalid args `url` for command `" + cmd + "`: missing required key url");
    // This check comes before the launch, so a refused URL never reaches the desktop's default
    // application.
    if (!opener_allows(*url)) return reply->reject("Not allowed to open url " + *url);
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url->c_str(), nullptr, &error)) {
      // The message belongs to the GError and must be copied before the error is freed.
      std::string text = error->message;
      g_error_free(error);
      return reply->reject(text);
    }
    reply->resolve_null();
  } else if (op == "close_handler") {
    // Leaving out `enabled` switches the handler off, since bool_arg defaults to false.
    shell.close_handler = bool_arg(args, "enabled");
    reply->resolve_null();
  } else if (op == "automation_drag") {
    auto stage = string_arg(args, "stage");
    if (!stage) return reply->reject("invalid args `stage` for command `" + cmd + "`: missing required key stage");
    // Only `stage` is required: missing paths give an empty list and missing coordinates give 0.
    auto done = automation_drag(shell, *stage, strings_arg(args, "paths"), int_arg(args, "x"), int_arg(args, "y"));
    if (!done) return reply->reject(done.error());
    reply->resolve_null();
  } else if (op == "window_destroy") {
    reply->resolve_null();
    // After the answer has gone out.
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* s = static_cast<Shell*>(data);
          // The window may have gone between queuing and running this callback, so it is tested
          // again.
          if (s->window) gtk_widget_destroy(GTK_WIDGET(s->window));
          // Removing the source makes the callback run once.
          return G_SOURCE_REMOVE;
        },
        &shell);
  }
}

}  // namespace tes::shell
