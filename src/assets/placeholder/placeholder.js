// The page side of the command bridge: invoke(name, args) and listen(name, callback).
const listeners = new Map();
window.__tessarinEmit = (name, payloadJson) => {
  const payload = JSON.parse(payloadJson);
  for (const cb of [...(listeners.get(name) || [])]) cb({ event: name, payload });
};
window.tessarin = {
  async invoke(cmd, args = {}) {
    const reply = await window.__tessarinPost({ cmd, args });
    if (reply.ok) return reply.value;
    throw reply.error;
  },
  async listen(name, cb) {
    if (!listeners.has(name)) listeners.set(name, new Set());
    listeners.get(name).add(cb);
    return () => listeners.get(name).delete(cb);
  },
};
// Like the full interface: the window's close comes here first, then the page destroys it.
tessarin.listen("shell:close-requested", () => tessarin.invoke("shell:window_destroy"));
tessarin.invoke("shell:close_handler", { enabled: true });
tessarin.invoke("get_build_info").then((info) => {
  document.getElementById("build").textContent = "Version " + info.version + " (" + info.buildDate + ")";
});
