#pragma once
// The command bridge: page calls arrive as script messages with a reply; events go back by
// calling the page's window.__tessarinEmit(name, payloadJson) with both values as arguments.
#include <memory>
#include <string>

#include "app/event_sink.hpp"
#include "shell/shell_state.hpp"

namespace tes::shell {

// One pending answer to the page; answered at most once, on the main thread.
class Reply {
 public:
  Reply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~Reply();
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  // {ok: true, json: <the JSON text>}; the page's side parses it into {ok: true, value}
  void resolve_json(const std::string& json);
  // {ok: true, value} (takes the value)
  void resolve_value(JSCValue* value);
  void resolve_null() { resolve_value(jsc_value_new_null(context_)); }
  // {ok: false, error: text}
  void reject(const std::string& error);
  JSCContext* context() const { return context_; }

 private:
  void send(JSCValue* envelope);
  // {ok, key: value} (takes the value)
  void send(bool ok, const char* key, JSCValue* value);
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

using ReplyPtr = std::shared_ptr<Reply>;

// Registers the "tessarin" handler on the view's content manager.
void attach_bridge(Shell& shell, WebKitUserContentManager* content);

// Shell operations ("shell:<op>"); args is the page's argument object (may be undefined).
void run_shell_op(Shell& shell, const std::string& op, JSCValue* args, ReplyPtr reply);

// Posts events to the page on the GTK main context; never waits, drops what cannot be shown.
class WindowEventSink final : public EventSink {
 public:
  explicit WindowEventSink(Shell& shell) : shell_(shell) {}
  void emit(std::string_view name, std::string payload_json) override;

 private:
  Shell& shell_;
};

}  // namespace tes::shell
