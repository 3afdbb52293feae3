#include "shell/drops.hpp"

#include <string>
#include <vector>

#include "json/write.hpp"
#include "shell/bridge.hpp"

namespace tes::shell {
namespace {

struct DropState {
  Shell* shell = nullptr;
  bool entered = false;    // drag-enter sent
  bool requested = false;  // paths asked for
  bool dropping = false;   // the data asked for is the drop's
  guint leave_source = 0;  // pending drag-leave (GTK sends a leave just before a drop)
  std::vector<std::string> paths;
  int x = 0, y = 0;
};

DropState g_drop;

GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offers_uris(GdkDragContext* context) {
  for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next)
    if (GDK_POINTER_TO_ATOM(l->data) == uri_list_target()) return true;
  return false;
}

std::string payload(bool with_paths) {
  json::Object position{{"x", json::Value(g_drop.x)}, {"y", json::Value(g_drop.y)}};
  if (!with_paths) return json::to_compact(json::Value(std::move(position)));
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
  g_drop.paths.clear();
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  return guarded([&]() -> gboolean {
    if (!offers_uris(context)) return FALSE;  // not files: the page handles it itself
    if (g_drop.leave_source) {
      g_source_remove(g_drop.leave_source);
      g_drop.leave_source = 0;
    }
    g_drop.x = x;
    g_drop.y = y;
    if (!g_drop.requested) {
      g_drop.requested = true;
      gtk_drag_get_data(widget, context, uri_list_target(), time);
    } else if (g_drop.entered) {
      emit("shell:drag-over", payload(true));
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
  });
}

void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer) {
  guarded([&] {
    if (!g_drop.requested) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // Wait a moment: a drop follows its leave at once and cancels this.
    if (g_drop.leave_source) g_source_remove(g_drop.leave_source);
    g_drop.leave_source = g_timeout_add(
        50,
        [](gpointer) -> gboolean {
          g_drop.leave_source = 0;
          if (g_drop.entered && !g_drop.dropping) emit("shell:drag-leave", "null");
          if (!g_drop.dropping) reset();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  });
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  return guarded([&]() -> gboolean {
    if (!offers_uris(context)) return FALSE;
    if (g_drop.leave_source) {
      g_source_remove(g_drop.leave_source);
      g_drop.leave_source = 0;
    }
    g_drop.x = x;
    g_drop.y = y;
    g_drop.dropping = true;
    gtk_drag_get_data(widget, context, uri_list_target(), time);
    return TRUE;
  });
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
             gpointer) {
  guarded([&] {
    if (!g_drop.requested) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    g_drop.paths.clear();
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
      for (gchar** u = uris; *u; ++u)
        if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
          g_drop.paths.emplace_back(path);
          g_free(path);
        }
      g_strfreev(uris);
    }
    if (g_drop.dropping) {
      emit("shell:drag-drop", payload(true));
      gtk_drag_finish(context, TRUE, FALSE, time);
      reset();
    } else if (!g_drop.entered) {
      g_drop.entered = true;
      emit("shell:drag-enter", payload(true));
    }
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

}  // namespace tes::shell
