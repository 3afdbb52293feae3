#include "shell/drops.hpp"

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "json/value.hpp"
#include "json/write.hpp"
#include "shell/bridge.hpp"
#include "shell/shell_state.hpp"
#include "shell_core/file_drop.hpp"
#include "util/result.hpp"

namespace tes::shell {
namespace {

struct DropState {
  Shell* shell = nullptr;
  bool entered = false;                // drag-enter sent
  bool requested = false;              // the drag's uri-list asked for
  bool dropping = false;               // the data asked for is the drop's
  GdkDragContext* asked = nullptr;     // the drag whose data was asked for (none for the hook)
  GdkDragContext* passed = nullptr;    // a drag of links only, left to the web view (held)
  guint leave_source = 0;              // pending drag-leave (GTK sends a leave just before a drop)
  std::vector<std::string> hook_uris;  // the automation hook's drag
  std::vector<std::string> paths;
  int x = 0, y = 0;  // physical pixels
};

DropState g_drop;

GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offers_uris(GdkDragContext* context) {
  for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next)
    if (GDK_POINTER_TO_ATOM(l->data) == uri_list_target()) return true;
  return false;
}

// True for the drag that was found to hold links only; any other drag forgets it.
bool passed_on(GdkDragContext* context) {
  if (g_drop.passed == context) return true;
  if (g_drop.passed) g_object_unref(g_drop.passed);
  g_drop.passed = nullptr;
  return false;
}

std::string payload() {
  json::Object position{{"x", json::Value(g_drop.x)}, {"y", json::Value(g_drop.y)}};
  json::Array paths;
  for (auto& p : g_drop.paths) paths.emplace_back(p);
  return json::to_compact(json::Value(
      json::Object{{"paths", json::Value(std::move(paths))}, {"position", json::Value(std::move(position))}}));
}

void emit(const char* name, std::string payload_json) {
  if (g_drop.shell && g_drop.shell->events) g_drop.shell->events->emit(name, std::move(payload_json));
}

void reset() {
  g_drop.entered = g_drop.requested = g_drop.dropping = false;
  g_drop.asked = nullptr;
  g_drop.paths.clear();
}

void cancel_leave() {
  if (!g_drop.leave_source) return;
  g_source_remove(g_drop.leave_source);
  g_drop.leave_source = 0;
}

// GTK gives logical widget coordinates; the page is told physical pixels.
void place(GtkWidget* widget, int x, int y) {
  int scale = gtk_widget_get_scale_factor(widget);
  g_drop.x = x * scale;
  g_drop.y = y * scale;
}

void received(GdkDragContext* context, const std::vector<std::string>& uris, guint time) {
  auto paths = dropped_file_paths(uris);
  if (!paths) {
    // Links only: the web view takes the drag from its next event on.
    bool dropping = g_drop.dropping;
    reset();
    if (context) {
      g_drop.passed = GDK_DRAG_CONTEXT(g_object_ref(context));
      if (dropping) gtk_drag_finish(context, FALSE, FALSE, time);
    }
    return;
  }
  g_drop.paths = std::move(*paths);
  if (g_drop.dropping) {
    emit("shell:drag-drop", payload());
    if (context) gtk_drag_finish(context, TRUE, FALSE, time);
    reset();
  } else if (!g_drop.entered) {
    g_drop.entered = true;
    emit("shell:drag-enter", payload());
  }
}

// Asks for the drag's uri-list; the automation hook's list is there at once.
void request(GtkWidget* widget, GdkDragContext* context, guint time) {
  g_drop.requested = true;
  g_drop.asked = context;
  if (context) gtk_drag_get_data(widget, context, uri_list_target(), time);
  else received(nullptr, g_drop.hook_uris, time);
}

void moved(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time) {
  cancel_leave();
  place(widget, x, y);
  if (!g_drop.requested) request(widget, context, time);
  else if (g_drop.entered) emit("shell:drag-over", payload());
}

void dropped(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time) {
  cancel_leave();
  place(widget, x, y);
  g_drop.dropping = true;
  request(widget, context, time);
}

void left() {
  // Wait a moment: a drop follows its leave at once and cancels this.
  cancel_leave();
  g_drop.leave_source = g_timeout_add(
      50,
      [](gpointer) -> gboolean {
        g_drop.leave_source = 0;
        if (g_drop.entered && !g_drop.dropping) emit("shell:drag-leave", "null");
        if (!g_drop.dropping) reset();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  return guarded([&]() -> gboolean {
    if (!offers_uris(context) || passed_on(context)) return FALSE;  // the page handles it itself
    moved(widget, context, x, y, time);
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
  });
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer) {
  guarded([&] {
    if (!g_drop.requested || g_drop.asked != context) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    left();
  });
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  return guarded([&]() -> gboolean {
    if (!offers_uris(context) || passed_on(context)) return FALSE;
    dropped(widget, context, x, y, time);
    return TRUE;
  });
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
             gpointer) {
  guarded([&] {
    if (!g_drop.requested || g_drop.asked != context) return;  // the web view's own request
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    std::vector<std::string> uris;
    if (gchar** list = gtk_selection_data_get_uris(data)) {
      for (gchar** u = list; *u; ++u) uris.emplace_back(*u);
      g_strfreev(list);
    }
    received(context, uris, time);
  });
}

}  // namespace

void attach_drops(Shell& shell) {
  g_drop.shell = &shell;
  GtkWidget* view = GTK_WIDGET(shell.view);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), nullptr);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), nullptr);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), nullptr);
}

Status automation_drag(Shell& shell, std::string_view stage, const std::vector<std::string>& paths, int x, int y) {
  if (!shell.view || g_drop.shell != &shell) return std::unexpected(std::string("file drops are not handled"));
  if (stage == "leave") {
    if (g_drop.requested && !g_drop.asked) left();
    return {};
  }
  if (stage != "enter" && stage != "over" && stage != "drop")
    return std::unexpected("unknown drag stage " + std::string(stage));
  std::vector<std::string> uris;
  for (const auto& p : paths) {
    gchar* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
    if (!uri) return std::unexpected("not an absolute path: " + p);
    uris.emplace_back(uri);
    g_free(uri);
  }
  if (g_drop.asked) return std::unexpected(std::string("a drag from the desktop is under way"));
  g_drop.hook_uris = std::move(uris);
  GtkWidget* view = GTK_WIDGET(shell.view);
  if (stage == "drop") dropped(view, nullptr, x, y, GDK_CURRENT_TIME);
  else moved(view, nullptr, x, y, GDK_CURRENT_TIME);
  return {};
}

}  // namespace tes::shell
