// The About dialog: the mark, the name, the version and build date, a tagline.

import type { BuildInfo } from "../../api/types";
import { AppMark } from "../../icons/AppMark";
import { ModalDialog } from "../../modal/ModalDialog";

/** The version shown until the build info has arrived. */
export const FALLBACK_VERSION = "0.9.13";

export function versionLine(info: BuildInfo | null): string {
  const version = "Version " + (info?.version || FALLBACK_VERSION);
  return info?.buildDate ? `${version} · Built ${info.buildDate}` : version;
}

export function AboutDialog({ info, onClose }: { info: BuildInfo | null; onClose: () => void }) {
  return (
    <ModalDialog title="About Tessarin" size="sm" onClose={onClose}>
      <div className="modal-body about-body">
        <span className="about-body__mark">
          <AppMark size={40} />
        </span>
        <div className="about-body__name">Tessarin</div>
        <div className="about-body__version">{versionLine(info)}</div>
        <p className="about-body__tagline">
          A local-first, scriptable workspace for typed relational and causal graphs.
        </p>
      </div>
    </ModalDialog>
  );
}
