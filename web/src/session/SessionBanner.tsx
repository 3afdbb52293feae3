// The banner of a workspace in session: who this user is in it, the guests'
// access, the presence chips, and the way out.

import type { ReactNode } from "react";
import type { Session } from "./endpoints";

export interface SessionBannerProps {
  session: Session;
  onLeave: () => void;
  /** The presence chips of the session's peers, shown between the badge and the button. */
  presence?: ReactNode;
}

export function SessionBanner({ session, onLeave, presence }: SessionBannerProps) {
  const host = session.role === "host";
  const editor = session.access === "editor";
  const badge = host ? (editor ? "Guests: Editor" : "Guests: View only") : editor ? "Editing" : "View only";
  return (
    <div className="host-banner" role="status">
      <span className="host-banner__dot" aria-hidden="true" />
      <span className="host-banner__text">
        {host ? (
          <>
            {"Hosting as "}
            <strong>{session.name}</strong>
            {session.token && (
              <>
                {" · code "}
                <code className="host-banner__code">{session.token}</code>
              </>
            )}
          </>
        ) : (
          <>
            {"Joined "}
            <strong>{session.address}</strong>
            {" as "}
            <strong>{session.name}</strong>
          </>
        )}
      </span>
      {session.access && (
        <span className={"host-banner__access host-banner__access--" + (editor ? "editor" : "view")}>{badge}</span>
      )}
      {presence}
      <button type="button" className="host-banner__stop" onClick={onLeave}>
        {host ? "Stop" : "Leave"}
      </button>
    </div>
  );
}
