import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "@xyflow/react/dist/style.css";
import "./styles/app.css";
import "./styles/controls.css";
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
