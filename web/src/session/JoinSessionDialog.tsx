// Joining someone else's session: the address with its fingerprint, the join
// token and the display name. The address is checked later, when joining.

import { useRef, useState } from "react";
import { nativeApi } from "../api/nativeApi";
import { ModalForm } from "../modal/ModalForm";
import { validDisplayName } from "./displayName";
import { DisplayNameField } from "./DisplayNameField";
import type { JoinRequest } from "./sessionFlows";
import { useDisplayName, useOpeningFocus } from "./useDisplayName";

export interface JoinSessionDialogProps {
  onConfirm: (join: JoinRequest) => void;
  onCancel: () => void;
}

export function JoinSessionDialog({ onConfirm, onCancel }: JoinSessionDialogProps) {
  const [address, setAddress] = useState("");
  const [token, setToken] = useState("");
  const [name, setName] = useDisplayName();
  const addressInput = useRef<HTMLInputElement>(null);
  useOpeningFocus(addressInput, false);

  const valid = address.trim() !== "" && token.trim() !== "" && validDisplayName(name);
  const join = async () => {
    if (!valid) return;
    const chosen = { address: address.trim(), token: token.trim(), name: name.trim() };
    await nativeApi.setDisplayName(chosen.name).catch(() => {});
    onConfirm(chosen);
  };

  return (
    <ModalForm
      title="Join a session"
      submitLabel="Join"
      submitDisabled={!valid}
      onSubmit={() => void join()}
      onCancel={onCancel}
      bodyClassName="session-dialog"
    >
      <div className="form-group">
        <label className="form-label" htmlFor="join-address">
          Session address or code
        </label>
        <input
          id="join-address"
          ref={addressInput}
          value={address}
          spellCheck={false}
          placeholder="e.g. 192.168.1.20:57400#3f9a…"
          onChange={(e) => setAddress(e.target.value)}
        />
        <p className="form-hint">
          Paste the full address the host shared — it includes the security fingerprint after the “#”.
        </p>
      </div>
      <div className="form-group">
        <label className="form-label" htmlFor="join-token">
          Join token
        </label>
        <input
          id="join-token"
          className="input--mono"
          value={token}
          spellCheck={false}
          placeholder="Code from the host, e.g. K7PM-Q2XD-9RWA"
          onChange={(e) => setToken(e.target.value)}
        />
      </div>
      <div className="form-group">
        <label className="form-label" htmlFor="join-name">
          Display name
        </label>
        <DisplayNameField id="join-name" value={name} onChange={setName} />
      </div>
    </ModalForm>
  );
}
