import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./shell/bridge";
import { armErrorReporting } from "./app/errorReporting";
import { Frame } from "./app/Frame";
import "@xyflow/react/dist/style.css";
import "./styles/app.css";

armErrorReporting();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Frame />
  </StrictMode>,
);
