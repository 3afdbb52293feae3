#include "shell/shell.hpp"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/crash_log.hpp"
#include "shell/bridge.hpp"
#include "shell/console_relay.hpp"
#include "shell/drops.hpp"
#include "shell/painting.hpp"
#include "shell/schemes.hpp"
#include "shell/shell_state.hpp"
#include "shell/single_instance.hpp"
#include "shell_core/handover.hpp"
#include "shell_core/urls.hpp"
#include "startup/app_context.hpp"
#include "startup/run.hpp"
#include "util/panic.hpp"

namespace tes::shell {
namespace {

// Navigation stays on our own scheme; frames may also hold blank, blob and data documents.
bool navigation_allowed(const char* uri) {
  if (!uri) return false;
  std::string_view u = uri;
  return is_own_page(u) || u == "about:blank" || u == "about:srcdoc" || u.starts_with("blob:tessarin://localhost/") ||
         u.starts_with("data:");
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  return guarded([&]() -> gboolean {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // A link meant for a new window: allowed addresses go to the system's handler.
      if (uri && opener_allows(uri) && webkit_navigation_action_is_user_gesture(action))
        g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (navigation_allowed(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  });
}

// New windows are refused.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The page's own alert, confirm, prompt and leave dialogs show nothing (confirm answers false).
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM ||
      webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  return TRUE;
}

// The window's close goes to the page while it has asked for it; the page destroys it later.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  return guarded([&]() -> gboolean {
    auto& shell = *static_cast<Shell*>(data);
    if (!shell.close_handler || !shell.view) return FALSE;
    shell.events->emit("shell:close-requested", "null");
    return TRUE;
  });
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  shell.window = nullptr;
  shell.view = nullptr;
}

// Automation (tests only): WebKitWebDriver's session drives the main view.
GtkWidget* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  return shell.view ? GTK_WIDGET(shell.view) : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Tessarin");
  webkit_application_info_set_version(info, 0, 9, 13);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

void on_view_close(WebKitWebView*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  if (shell.window) gtk_widget_destroy(GTK_WIDGET(shell.window));
}

void set_window_icon(const AppContext& ctx) {
  auto* copy = static_cast<guint8*>(g_memdup2(ctx.window_icon.data(), ctx.window_icon.size()));
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(
      copy, GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4, [](guchar* px, gpointer) { g_free(px); }, nullptr);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
}

void create_main_window(Shell& shell) {
  const auto& ctx = shell.parts.context;
  const auto& cfg = ctx.main_window;
  const bool software_gl = choose_painting();
  // Under automation (tests only) the engine writes the page's console to the error stream:
  // it goes out through the relay, join tokens masked. The engine's processes start later and
  // inherit it; this process's own lines take the same way.
  if (shell.parts.automation) relay_masked(STDERR_FILENO);
  WebKitWebContext* web = webkit_web_context_get_default();
  register_schemes(web, *ctx.assets);
  if (shell.parts.automation) {
    webkit_web_context_set_automation_allowed(web, TRUE);
    g_signal_connect(web, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }
  set_window_icon(ctx);

  GtkWidget* window = gtk_application_window_new(shell.app);
  gtk_widget_set_name(window, std::string(cfg.label).c_str());
  gtk_window_set_role(GTK_WINDOW(window), std::string(cfg.label).c_str());
  gtk_window_set_title(GTK_WINDOW(window), std::string(cfg.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), cfg.width, cfg.height);
  GdkGeometry limits{};
  limits.min_width = cfg.min_width;
  limits.min_height = cfg.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(window), cfg.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), cfg.decorated);
  if (cfg.maximized) gtk_window_maximize(GTK_WINDOW(window));

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content,
                                   "is-controlled-by-automation", shell.parts.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  choose_compositing(settings, software_gl);
  // Under automation (tests only) the page's console is written out (to the error stream).
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, shell.parts.automation);

  shell.window = GTK_WINDOW(window);
  shell.view = view;
  shell.events = std::make_unique<WindowEventSink>(shell);
  attach_bridge(shell, content);
  if (cfg.file_drops) attach_drops(shell);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &shell);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), &shell);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), &shell);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &shell);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &shell);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  std::string page = "tessarin://localhost" + std::string(cfg.page);
  webkit_web_view_load_uri(view, page.c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
}

// The first start: the window "main", then the setup hook.
void start_primary(Shell& shell) {
  create_main_window(shell);
  AppHandle handle{*shell.events, *shell.parts.states};
  if (auto result = shell.parts.setup(handle); !result)
    die_fatal(Panic("Failed to setup app: error encountered during setup hook: " + result.error()));
}

int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  return guarded([&]() -> int {
    auto& shell = *static_cast<Shell*>(data);
    if (g_application_command_line_get_is_remote(command_line) || shell.started) {
      focus_main_window(shell);  // a later start: its folder and arguments are ignored
      return 0;
    }
    shell.started = true;
    start_primary(shell);
    return 0;
  });
}

Handover own_handover(int argc, char** argv) {
  Handover h;
  if (char* cwd = g_get_current_dir()) {
    if (g_utf8_validate(cwd, -1, nullptr)) h.cwd = cwd;
    g_free(cwd);
  }
  for (int i = 0; i < argc; ++i) h.args.emplace_back(argv[i]);
  return h;
}

}  // namespace

void focus_main_window(Shell& shell) {
  if (!shell.window) return;
  gtk_window_deiconify(shell.window);
  gtk_window_present(shell.window);
}

int run_shell(ShellParts parts) {
  static Shell shell;
  shell.parts = std::move(parts);
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                              (shell.parts.automation ? G_APPLICATION_NON_UNIQUE : 0));
  std::string id(shell.parts.context.identifier);
  shell.app = gtk_application_new(id.c_str(), flags);
  g_signal_connect(shell.app, "command-line", G_CALLBACK(on_command_line), &shell);

  if (!shell.parts.automation) {
    // Single instance, before any window or file of ours exists. With a session bus the
    // application forwards a second start's command line to the running one itself.
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(shell.app), nullptr, &error)) {
      std::string text = error->message;
      g_error_free(error);
      die_fatal(Panic("running the desktop shell failed: " + text));
    }
    if (!g_application_get_is_remote(G_APPLICATION(shell.app))) {
      auto role = claim_single_instance(own_handover(shell.parts.argc, shell.parts.argv),
                                        [](const Handover&) { focus_main_window(shell); });
      if (role == InstanceRole::HandedOver) return 0;
    }
  }
  return g_application_run(G_APPLICATION(shell.app), shell.parts.argc, shell.parts.argv);
}

}  // namespace tes::shell
