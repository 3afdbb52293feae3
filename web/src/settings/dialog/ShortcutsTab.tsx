// The settings dialog's list of keyboard shortcuts.

import { shortcutGroups } from "./shortcuts";

export function ShortcutsTab() {
  return (
    <>
      <p className="settings-hint">
        Keyboard shortcuts available throughout the app. Modifier keys are <code>Ctrl</code> on Windows/Linux and{" "}
        <code>⌘</code> on macOS.
      </p>
      {shortcutGroups().map(({ group, rows }) => (
        <section key={group} className="settings-section">
          <h3 className="settings-section-title">{group}</h3>
          <div className="shortcut-list">
            {rows.map((row) => (
              <div key={row.description + row.keys.join("+")} className="shortcut-row">
                <span className="shortcut-keys">
                  {row.keys.map((k) => (
                    <kbd key={k} className="shortcut-key">
                      {k}
                    </kbd>
                  ))}
                </span>
                <span className="shortcut-desc">{row.description}</span>
              </div>
            ))}
          </div>
        </section>
      ))}
    </>
  );
}
