// The workspace's menu bar: drop-down menus opened by a press on their titles,
// then the quick actions and a one-line statistic.

import { useEffect, useRef, useState, type ReactNode } from "react";

/** A separator is any object with the key `sep`. */
export interface MenuSeparator {
  sep: unknown;
}

export interface MenuEntry {
  label: string;
  icon?: ReactNode;
  shortcut?: string;
  action?: () => void;
  disabled?: boolean;
}

export type MenuItem = MenuSeparator | MenuEntry;

export interface Menu {
  label: string;
  items: MenuItem[];
}

export interface MenuBarProps {
  menus: Menu[];
  quickActions?: ReactNode;
  stat?: string;
}

function isSeparator(item: MenuItem): item is MenuSeparator {
  return "sep" in item;
}

export function MenuBar({ menus, quickActions, stat }: MenuBarProps) {
  const [openIndex, setOpenIndex] = useState<number | null>(null);
  const barRef = useRef<HTMLDivElement>(null);

  // While a menu is open, a press outside the bar or Escape anywhere closes it.
  useEffect(() => {
    if (openIndex === null) return;
    const onPress = (event: MouseEvent) => {
      if (!barRef.current?.contains(event.target as Node)) setOpenIndex(null);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpenIndex(null);
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [openIndex]);

  return (
    <div className="menubar" ref={barRef} role="menubar">
      {menus.map((menu, index) => {
        const open = openIndex === index;
        return (
          <div
            key={index}
            className={open ? "menubar__menu menubar__menu--open" : "menubar__menu"}
            role="menuitem"
            aria-haspopup="menu"
            aria-expanded={open}
            // From the latest state, not the last drawn one: a hover that opened this menu may
            // not be drawn yet when the press on its title comes.
            onMouseDown={() => setOpenIndex((current) => (current === index ? null : index))}
            onMouseEnter={() => setOpenIndex((current) => (current === null ? null : index))}
          >
            {menu.label}
            {open && (
              <div className="menu-dropdown" role="menu" onMouseDown={(event) => event.stopPropagation()}>
                {menu.items.map((item, itemIndex) =>
                  isSeparator(item) ? (
                    <div key={itemIndex} className="menu-dropdown__sep" role="separator" />
                  ) : (
                    <MenuRow key={itemIndex} item={item} onRun={() => setOpenIndex(null)} />
                  ),
                )}
              </div>
            )}
          </div>
        );
      })}
      {quickActions != null && (
        <>
          <div className="menubar__sep" />
          {quickActions}
        </>
      )}
      {stat != null && <div className="menubar__stat">{stat}</div>}
    </div>
  );
}

function MenuRow({ item, onRun }: { item: MenuEntry; onRun: () => void }) {
  const action = item.action;
  const disabled = item.disabled === true || !action;
  return (
    <button
      type="button"
      className="menu-dropdown__item"
      role="menuitem"
      disabled={disabled}
      onMouseDown={() => {
        if (disabled) return;
        onRun();
        action();
      }}
    >
      {item.icon != null && <span className="menu-dropdown__icon">{item.icon}</span>}
      <span className="menu-dropdown__label">{item.label}</span>
      {item.shortcut != null && <span className="menu-dropdown__shortcut">{item.shortcut}</span>}
    </button>
  );
}
