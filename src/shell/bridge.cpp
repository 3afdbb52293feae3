#include "shell/bridge.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dispatch/command_handler.hpp"
#include "shell/shell_state.hpp"
#include "shell_core/urls.hpp"
#include "util/result.hpp"

namespace tes::shell {
namespace {

Shell* g_shell = nullptr;  // for answers and events posted from other threads

// Runs `fn` on the main thread: at once when already there, else queued (never waits).
void on_main(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        guarded([&] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Lets the last holder of a reply on another thread release it on the main thread.
struct MainThreadRelease {
  ReplyPtr reply;
  ~MainThreadRelease() {
    on_main([r = std::move(reply)] {});
  }
};

std::string take_string(char* s) {
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

constexpr const char* kRelayWorld = "tessarin-bridge";
constexpr const char* kRelayHandler = "tessarinTop";
constexpr const char* kForeignCaller = "commands are accepted from Tessarin's own top-level page only";

// In the relay's world of the top frame: takes the page's calls (CustomEvent "tessarin:call" with
// the text "ID CMD ARGS-JSON") to the handler as {cmd, argsJson}, the arguments' JSON text untouched
// (a large argument list is neither read into objects here nor copied as objects to the shell), and
// hands each envelope back as "tessarin:reply" {id, reply}, or, for an answer that came as JSON
// text, as the id, a space and the text untouched.
constexpr const char* kRelayScript = R"js((() => {
  const handler = window.webkit.messageHandlers.tessarinTop;
  const answer = (id, reply) => {
    const detail = typeof reply.json === "string" ? id + " " + reply.json : JSON.stringify({ id, reply });
    window.dispatchEvent(new CustomEvent("tessarin:reply", { detail }));
  };
  window.addEventListener("tessarin:call", (event) => {
    const call = event.detail;
    if (typeof call !== "string") return;
    const idEnd = call.indexOf(" ");
    const cmdEnd = idEnd < 0 ? -1 : call.indexOf(" ", idEnd + 1);
    if (cmdEnd < 0) return;
    const id = Number(call.slice(0, idEnd));
    handler.postMessage({ cmd: call.slice(idEnd + 1, cmdEnd), argsJson: call.slice(cmdEnd + 1) }).then(
      (reply) => answer(id, reply),
      (err) => answer(id, { ok: false, error: String(err && err.message ? err.message : err) }));
  });
})();)js";

// In the top frame's page world: window.__tessarinPost({cmd, args}) resolves with the envelope; a call
// may give its arguments' JSON text made beforehand as argsJson instead.
constexpr const char* kPostScript = R"js((() => {
  let last = 0;
  const pending = new Map();
  window.addEventListener("tessarin:reply", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    let answer;
    if (detail.startsWith("{")) {
      try {
        answer = JSON.parse(detail);
      } catch {
        return;
      }
    } else {
      const cut = detail.indexOf(" ");
      if (cut < 0) return;
      answer = { id: Number(detail.slice(0, cut)), json: detail.slice(cut + 1) };
    }
    const resolve = pending.get(answer.id);
    if (!resolve) return;
    pending.delete(answer.id);
    if (typeof answer.json !== "string") return resolve(answer.reply);
    let value;
    try {
      value = JSON.parse(answer.json);
    } catch {
      return resolve({ ok: false, error: "the command's answer is not JSON" });
    }
    resolve({ ok: true, value });
  });
  const post = (message) =>
    new Promise((resolve) => {
      const id = ++last;
      pending.set(id, resolve);
      const args =
        typeof message.argsJson === "string" ? message.argsJson : message.args === undefined ? "{}" : JSON.stringify(message.args);
      const detail = id + " " + message.cmd + " " + args;
      window.dispatchEvent(new CustomEvent("tessarin:call", { detail }));
    });
  Object.defineProperty(window, "__tessarinPost", { value: post });
})();)js";

// A call from any frame's page world, or from a page that is not ours.
void on_foreign_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* raw_reply, gpointer) {
  guarded([&] { Reply(raw_reply, jsc_value_get_context(message)).reject(kForeignCaller); });
}

void on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* raw_reply, gpointer data) {
  guarded([&] {
    auto& shell = *static_cast<Shell*>(data);
    auto reply = std::make_shared<Reply>(raw_reply, jsc_value_get_context(message));
    const char* uri = shell.view ? webkit_web_view_get_uri(shell.view) : nullptr;
    if (!uri || !is_own_page(uri)) {
      reply->reject(kForeignCaller);
      return;
    }
    JSCValue* cmd_value = jsc_value_is_object(message) ? jsc_value_object_get_property(message, "cmd") : nullptr;
    if (!cmd_value || !jsc_value_is_string(cmd_value)) {
      if (cmd_value) g_object_unref(cmd_value);
      reply->reject("a command call is an object {cmd, args} whose cmd is a string");
      return;
    }
    std::string cmd = take_string(jsc_value_to_string(cmd_value));
    g_object_unref(cmd_value);
    JSCValue* args_text = jsc_value_object_get_property(message, "argsJson");
    std::string args_json = jsc_value_is_string(args_text) ? take_string(jsc_value_to_string(args_text)) : "";
    g_object_unref(args_text);
    if (args_json.empty()) args_json = "null";
    if (cmd.starts_with("shell:")) {
      // The shell's own operations read their few arguments as an object.
      JSCContext* context = jsc_value_get_context(message);
      JSCValue* args = jsc_value_new_from_json(context, args_json.c_str());
      if (!args) args = jsc_value_new_undefined(context);
      run_shell_op(shell, cmd, args, reply);
      g_object_unref(args);
    } else {
      // The answer may come from another thread; it is delivered on the main thread.
      auto guard = std::make_shared<MainThreadRelease>(reply);
      CommandAnswer answer = [guard](Result<std::string> result) {
        on_main([reply = guard->reply, result = std::move(result)] {
          if (result) reply->resolve_json(*result);
          else reply->reject(result.error());
        });
      };
      if (!shell.parts.handler(cmd, args_json, answer)) reply->reject(command_not_found(cmd));
    }
  });
}

}  // namespace

Reply::Reply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

Reply::~Reply() {
  if (!answered_) reject("the command ended without an answer");
  webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

void Reply::send(JSCValue* envelope) {
  if (answered_) {
    g_object_unref(envelope);
    return;
  }
  answered_ = true;
  webkit_script_message_reply_return_value(reply_, envelope);
  g_object_unref(envelope);
}

void Reply::send(bool ok, const char* key, JSCValue* value) {
  JSCValue* envelope = jsc_value_new_object(context_, nullptr, nullptr);
  JSCValue* flag = jsc_value_new_boolean(context_, ok);
  jsc_value_object_set_property(envelope, "ok", flag);
  jsc_value_object_set_property(envelope, key, value);
  g_object_unref(flag);
  g_object_unref(value);
  send(envelope);
}

// The text travels as one string and is parsed once, in the page: a large answer built into
// values here would be copied value by value into the page's process.
void Reply::resolve_json(const std::string& json) { send(true, "json", jsc_value_new_string(context_, json.c_str())); }

void Reply::resolve_value(JSCValue* value) { send(true, "value", value); }

void Reply::reject(const std::string& error) { send(false, "error", jsc_value_new_string(context_, error.c_str())); }

void attach_bridge(Shell& shell, WebKitUserContentManager* content) {
  g_shell = &shell;
  // The accepting handler lives in a script world that only the relay enters, and the relay is
  // injected into the top frame alone: no other frame's scripts can reach it.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kRelayHandler, kRelayWorld);
  std::string signal = "script-message-with-reply-received::" + std::string(kRelayHandler);
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), &shell);
  // Every page world, any frame's included, sees only a handler that refuses.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "tessarin", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::tessarin", G_CALLBACK(on_foreign_message), nullptr);
  const char* own_pages[] = {"tessarin://localhost/*", nullptr};
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  constexpr auto start = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  for (WebKitUserScript* script :
       {webkit_user_script_new_for_world(kRelayScript, frames, start, kRelayWorld, own_pages, nullptr),
        webkit_user_script_new(kPostScript, frames, start, own_pages, nullptr)}) {
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
}

void WindowEventSink::emit(std::string_view name, std::string payload_json) {
  on_main([name = std::string(name), payload = std::move(payload_json)] {
    Shell* shell = g_shell;
    if (!shell || !shell->view) return;
    const char* uri = webkit_web_view_get_uri(shell->view);
    if (!uri || !is_own_page(uri)) return;
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert(&dict, "name", "s", name.c_str());
    g_variant_dict_insert(&dict, "payload", "s", payload.c_str());
    webkit_web_view_call_async_javascript_function(
        shell->view, "if (typeof window.__tessarinEmit === 'function') window.__tessarinEmit(name, payload);", -1,
        g_variant_dict_end(&dict), nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

}  // namespace tes::shell
