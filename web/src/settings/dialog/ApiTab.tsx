// The API tab: the local API's switch and token, the display name, and the main routes.

import { useEffect, useRef, useState } from "react";
import { nativeApi } from "../../api/nativeApi";
import { CheckIcon, CopyIcon, EyeIcon, RefreshIcon } from "../../icons/icons";
import { useSettings } from "../SettingsProvider";
import { DisplayNameDialog } from "./DisplayNameDialog";

export const DEFAULT_API_PORT = "57321";

export const ENDPOINTS: { method: string; path: string; description: string }[] = [
  { method: "GET", path: "/api/ping", description: "Health check" },
  { method: "GET", path: "/api/graph", description: "Full export" },
  { method: "GET", path: "/api/nodes", description: "List nodes" },
  { method: "POST", path: "/api/nodes", description: "Create node" },
  { method: "PATCH", path: "/api/nodes/:id", description: "Update node" },
  { method: "DELETE", path: "/api/nodes/:id", description: "Delete node" },
  { method: "GET", path: "/api/edges", description: "List edges" },
  { method: "GET", path: "/api/regions", description: "List regions" },
  { method: "POST", path: "/api/import", description: "Import .tessarin" },
];

/** 24 random bytes from the secure source as 48 lower-case hexadecimal digits. */
export function generateApiToken(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(24));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

interface Loaded {
  enabled: boolean;
  port: string;
  token: string;
  name: string;
}

export function ApiTab() {
  const { setApiEnabled } = useSettings();
  const [values, setValues] = useState<Loaded | null>(null);
  const [shown, setShown] = useState(false);
  const [copied, setCopied] = useState(false);
  const [naming, setNaming] = useState(false);
  const copyTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    let live = true;
    Promise.all([
      nativeApi.getAppSetting("api_enabled"),
      nativeApi.getAppSetting("api_port"),
      nativeApi.getAppSetting("api_token"),
      nativeApi.getDisplayName(),
    ]).then(
      ([enabled, port, token, name]) =>
        live && setValues({ enabled: enabled === "true", port: port ?? DEFAULT_API_PORT, token: token ?? "", name }),
      // One failed read leaves the tab empty.
      () => {},
    );
    return () => {
      live = false;
      clearTimeout(copyTimer.current);
    };
  }, []);

  if (!values) return null;
  const { enabled, port, token, name } = values;

  // Each change is stored at once; the last one sent is the one that stays.
  const storeToken = (text: string) => {
    setValues((v) => v && { ...v, token: text });
    void nativeApi.setAppSetting("api_token", text);
  };
  const copy = () =>
    navigator.clipboard.writeText(token).then(() => {
      setCopied(true);
      clearTimeout(copyTimer.current);
      copyTimer.current = setTimeout(() => setCopied(false), 1500);
    });

  return (
    <>
      <section className="settings-section">
        <h3 className="settings-section-title">Display name</h3>
        <p className="settings-section-desc">
          Your name for shared sessions (used for presence and attribution when collaboration lands). You&apos;ll be
          prompted for it before hosting or joining.
        </p>
        <div className="api-name-row">
          <code className="api-port-value">{name || "Not set"}</code>
          <button type="button" className="btn btn--ghost btn--sm" onClick={() => setNaming(true)}>
            {name ? "Edit…" : "Set name…"}
          </button>
        </div>
      </section>
      <section className="settings-section">
        <h3 className="settings-section-title">HTTP API</h3>
        <p className="settings-section-desc">
          Expose a local REST API for scripting and automation. Only accessible from this machine (
          <code style={{ fontSize: "10px", fontFamily: "monospace" }}>127.0.0.1</code>).
        </p>
        <label className="settings-toggle-row">
          <input
            type="checkbox"
            checked={enabled}
            onChange={(e) => {
              const on = e.target.checked;
              setValues((v) => v && { ...v, enabled: on });
              void setApiEnabled(on);
            }}
          />
          <span>
            <span className="settings-toggle-label">Enable API</span>
            {enabled && (
              <span className="settings-toggle-desc">
                Listening on <code>{`http://127.0.0.1:${port}/api`}</code>
              </span>
            )}
          </span>
        </label>
      </section>
      <section className="settings-section">
        <h3 className="settings-section-title">Port</h3>
        <p className="settings-section-desc">Port is set at startup. Restart the app to apply a new port value.</p>
        <code className="api-port-value">{port}</code>
      </section>
      <section className="settings-section">
        <h3 className="settings-section-title">Auth Token</h3>
        <p className="settings-section-desc">
          If set, every request must include <code>Authorization: Bearer &lt;token&gt;</code>. Leave empty to disable
          auth (local use only).
        </p>
        <div className="api-token-row">
          <input
            type={shown ? "text" : "password"}
            aria-label="API token"
            value={token}
            placeholder="No token — auth disabled"
            spellCheck={false}
            onChange={(e) => storeToken(e.target.value)}
          />
          <button
            type="button"
            className="icon-btn"
            title={shown ? "Hide token" : "Show token"}
            aria-label={shown ? "Hide token" : "Show token"}
            onClick={() => setShown(!shown)}
          >
            <EyeIcon off={shown} />
          </button>
          <button
            type="button"
            className="icon-btn"
            title={copied ? "Copied!" : "Copy token"}
            aria-label={copied ? "Copied!" : "Copy token"}
            disabled={!token}
            onClick={() => void copy()}
          >
            {copied ? <CheckIcon /> : <CopyIcon />}
          </button>
          <button
            type="button"
            className="icon-btn"
            title="Generate new token"
            aria-label="Generate new token"
            onClick={() => storeToken(generateApiToken())}
          >
            <RefreshIcon />
          </button>
        </div>
        {token && (
          <p className="api-token-hint">
            Python: <code>{`Tessarin(token="${token.slice(0, 8)}…")`}</code>
          </p>
        )}
      </section>
      <section className="settings-section">
        <h3 className="settings-section-title">Endpoints</h3>
        <div className="api-endpoints">
          {ENDPOINTS.map((e) => (
            <div key={e.method + e.path} className="api-endpoint-row">
              <span className={"api-endpoint-method api-endpoint-method--" + e.method.toLowerCase()}>{e.method}</span>
              <code className="api-endpoint-path">{e.path}</code>
              <span className="api-endpoint-desc">{e.description}</span>
            </div>
          ))}
        </div>
      </section>
      {naming && (
        <DisplayNameDialog
          initialName={name || undefined}
          onConfirm={(confirmed) => {
            setValues((v) => v && { ...v, name: confirmed });
            setNaming(false);
          }}
          onCancel={() => setNaming(false)}
        />
      )}
    </>
  );
}
