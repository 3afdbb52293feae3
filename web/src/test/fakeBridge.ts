// A stand-in for the native end of the bridge in tests: it records every call as
// the native side would read it (the JSON form of the message) and answers it in
// the bridge's envelope.

export interface BridgeCall {
  cmd: string;
  args: unknown;
}

/** Answers a call; a thrown string becomes the bare error text of the rejection. */
// Each responder reads the arguments of whichever commands it answers, so they stay untyped here.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type Responder = (cmd: string, args: any) => unknown;

export interface FakeBridge {
  calls: BridgeCall[];
  uninstall(): void;
}

export function installBridge(respond: Responder = () => null): FakeBridge {
  const calls: BridgeCall[] = [];
  const postMessage = async (message: { cmd: string; args?: object; argsJson?: string }) => {
    const cmd = message.cmd;
    const args: unknown = JSON.parse(message.argsJson ?? JSON.stringify(message.args ?? {}));
    calls.push({ cmd, args });
    try {
      const value = await respond(cmd, args);
      return { ok: true, value: value === undefined ? null : value };
    } catch (err) {
      return { ok: false, error: String(err) };
    }
  };
  window.__tessarinPost = postMessage;
  return {
    calls,
    uninstall() {
      delete window.__tessarinPost;
    },
  };
}
