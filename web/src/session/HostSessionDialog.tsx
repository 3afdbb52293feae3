// Starting to host the open project: the display name, the join token and the
// guests' access; then the address and token to send to guests.

import { useEffect, useRef, useState } from "react";
import { nativeApi } from "../api/nativeApi";
import { CheckIcon, CopyIcon, RefreshIcon } from "../icons/icons";
import { IconButton } from "../icons/IconButton";
import { ModalDialog } from "../modal/ModalDialog";
import { ModalForm } from "../modal/ModalForm";
import { writeClipboardText } from "../shell/shell";
import { validDisplayName } from "./displayName";
import { DisplayNameField } from "./DisplayNameField";
import { generateJoinToken } from "./joinToken";
import type { Access, HostedSession } from "./sessionFlows";
import { useDisplayName, useOpeningFocus } from "./useDisplayName";

export const COPIED_MS = 1500;

const ACCESS_CHOICES: { value: Access; label: string; hint: string }[] = [
  {
    value: "read-only",
    label: "View only — guests watch live",
    hint: "Guests see your graph update live but cannot change it.",
  },
  {
    value: "editor",
    label: "Everyone can edit — guests can change the graph",
    hint: "Guests can add, move, edit and delete. Their changes write straight to your project.",
  },
];

export interface HostSessionDialogProps {
  onConfirm: (hosted: HostedSession) => void;
  onCancel: () => void;
}

const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err));

/** The shell's clipboard, else the page's; rejects when neither takes the text. */
async function writeText(text: string): Promise<void> {
  try {
    await writeClipboardText(text);
  } catch {
    await navigator.clipboard.writeText(text);
  }
}

export function HostSessionDialog({ onConfirm, onCancel }: HostSessionDialogProps) {
  const [name, setName] = useDisplayName();
  const [token, setToken] = useState(generateJoinToken);
  const [access, setAccess] = useState<Access>("read-only");
  const [lan, setLan] = useState("…");
  const [copied, setCopied] = useState<"address" | "token" | null>(null);
  const [starting, setStarting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [shared, setShared] = useState<{ address: string; fingerprint: string } | null>(null);
  const nameInput = useRef<HTMLInputElement>(null);
  useOpeningFocus(nameInput, true);

  // Answers that arrive after the dialog closed change nothing.
  const live = useRef(true);
  const lanNow = useRef(lan);
  const copyTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    live.current = true;
    const take = (address: string) => {
      if (!live.current) return;
      lanNow.current = address;
      setLan(address);
    };
    nativeApi.getLanAddress().then(
      (address) => address && take(address),
      () => take("unavailable"),
    );
    return () => {
      live.current = false;
      if (copyTimer.current) clearTimeout(copyTimer.current);
    };
  }, []);

  const valid = validDisplayName(name) && token.trim() !== "";
  const start = async () => {
    if (!valid || starting) return;
    setStarting(true);
    setError(null);
    await nativeApi.setDisplayName(name.trim()).catch(() => {});
    try {
      const info = await nativeApi.startHostSession(token.trim(), access);
      if (!live.current) return;
      setShared({ address: lanNow.current + "#" + info.fingerprint, fingerprint: info.fingerprint });
    } catch (err) {
      if (!live.current) return;
      setError(errorText(err));
      setStarting(false);
    }
  };

  const copy = (which: "address" | "token", text: string) =>
    writeText(text).then(
      () => {
        if (!live.current) return;
        setCopied(which);
        if (copyTimer.current) clearTimeout(copyTimer.current);
        copyTimer.current = setTimeout(() => setCopied(null), COPIED_MS);
      },
      () => {},
    );

  if (shared) {
    const confirm = () =>
      onConfirm({ name: name.trim(), token: token.trim(), role: access, fingerprint: shared.fingerprint });
    const copyButton = (which: "address" | "token", text: string, tooltip: string) => {
      const done = copied === which;
      return (
        <IconButton label={done ? "Copied!" : tooltip} onClick={() => void copy(which, text)}>
          {done ? <CheckIcon /> : <CopyIcon />}
        </IconButton>
      );
    };
    return (
      <ModalDialog title="Session started" size="sm" onClose={confirm}>
        <div className="modal-body session-dialog">
          <p className="form-hint">
            Hosting over TLS. Send a guest the address and token below — they need both to join, and the address carries
            the certificate fingerprint that secures the connection.
          </p>
          <div className="form-group">
            <label className="form-label" htmlFor="host-share-address">
              Address to share
            </label>
            <div className="field-row">
              <input id="host-share-address" className="input--mono" readOnly value={shared.address} />
              {copyButton("address", shared.address, "Copy address")}
            </div>
          </div>
          <div className="form-group">
            <label className="form-label" htmlFor="host-share-token">
              Join token
            </label>
            <div className="field-row">
              <input id="host-share-token" className="input--mono" readOnly value={token.trim()} />
              {copyButton("token", token.trim(), "Copy token")}
            </div>
          </div>
        </div>
        <div className="modal-footer">
          <button type="button" className="btn btn--primary btn--sm" onClick={confirm}>
            Done
          </button>
        </div>
      </ModalDialog>
    );
  }

  const hint = ACCESS_CHOICES.find((c) => c.value === access)?.hint;
  return (
    <ModalForm
      title="Host a session"
      submitLabel={starting ? "Starting…" : "Start hosting"}
      submitDisabled={!valid || starting}
      onSubmit={() => void start()}
      onCancel={onCancel}
      error={error}
      bodyClassName="session-dialog"
    >
      <div className="form-group">
        <label className="form-label" htmlFor="host-name">
          Display name
        </label>
        <DisplayNameField id="host-name" inputRef={nameInput} value={name} onChange={setName} />
      </div>
      <div className="form-group">
        <label className="form-label" htmlFor="host-token">
          Join token
        </label>
        <div className="field-row">
          <input
            id="host-token"
            className="input--mono"
            value={token}
            spellCheck={false}
            onChange={(e) => setToken(e.target.value)}
          />
          <IconButton label="Generate a new token" onClick={() => setToken(generateJoinToken())}>
            <RefreshIcon />
          </IconButton>
        </div>
        <p className="form-hint">You'll get a shareable address (with the security fingerprint) once you start.</p>
      </div>
      <fieldset className="form-group session-dialog__access">
        <legend className="form-label">Access</legend>
        <div className="session-dialog__choices">
          {ACCESS_CHOICES.map((choice) => (
            <label key={choice.value} className="session-dialog__choice">
              <input
                type="radio"
                name="host-access"
                value={choice.value}
                checked={access === choice.value}
                onChange={() => setAccess(choice.value)}
              />
              {choice.label}
            </label>
          ))}
        </div>
        <p className="form-hint">{hint}</p>
      </fieldset>
    </ModalForm>
  );
}
