// Catches a render failure anywhere below it, reports it once and shows a card
// until the page is reloaded.

import { Component, type ErrorInfo, type ReactNode } from "react";
import { errorText, reportFrontendError } from "./errorReporting";

interface State {
  error: unknown;
  componentStack: string | null;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export class ErrorBoundary extends Component<{ children?: ReactNode }, State> {
  state: State = { error: null, componentStack: null };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error ?? "Unknown error" };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    const componentStack = info.componentStack ?? "";
    this.setState({ componentStack });
    const text = `ErrorBoundary: ${errorText(error)}\n${componentStack}`;
    console.error(text);
    reportFrontendError(text);
  }

  render() {
    if (this.state.error === null) return this.props.children;
    const { error, componentStack } = this.state;
    const stack = error instanceof Error ? (error.stack ?? "") : "";
    return (
      <div className="error-boundary">
        <div className="error-boundary__card">
          <h1>Something went wrong</h1>
          <p>
            Tessarin hit an unexpected error and couldn't render. Your saved projects aren't affected — reloading
            usually clears it.
          </p>
          <pre className="error-boundary__msg">{messageOf(error)}</pre>
          <button type="button" className="btn btn--primary" onClick={() => window.location.reload()}>
            Reload
          </button>
          <details className="error-boundary__more">
            <summary>Technical details</summary>
            <pre>{stack + (componentStack ? "\n" + componentStack : "")}</pre>
          </details>
        </div>
      </div>
    );
  }
}
