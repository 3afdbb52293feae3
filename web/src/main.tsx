import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "@xyflow/react/dist/style.css";
import "./styles/palette.css";
import "./styles/base.css";
import "./styles/controls.css";
import "./styles/menus.css";
import "./styles/modal.css";
import "./styles/tabs.css";
import "./styles/start.css";
import "./styles/screens.css";
import "./styles/workspace.css";
import "./styles/sidebar.css";
import "./styles/canvas.css";
import "./styles/regions.css";
import "./styles/edges.css";
import "./styles/media.css";
import "./styles/settings.css";
import "./styles/nodepanel.css";
import "./styles/quick.css";
import "./styles/drops.css";
import "./styles/contextmenu.css";
import "./styles/sidepanels.css";
import "./styles/bulk.css";
import "./styles/timeline.css";
import "./styles/presence.css";
import "./styles/session.css";
import "./shell/bridge";
import { armErrorReporting } from "./app/errorReporting";
import { ErrorBoundary } from "./app/ErrorBoundary";
import { Root } from "./app/Root";

armErrorReporting();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ErrorBoundary>
      <Root />
    </ErrorBoundary>
  </StrictMode>,
);
