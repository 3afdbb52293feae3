// Short notices when a peer joins or leaves. The first peer list is the starting
// point and gives none.

import { useEffect, useRef, useState } from "react";
import { peerNotices, type Peer } from "./peers";
import { usePeers } from "./PresenceProvider";

export const NOTICE_MS = 3200;

interface Notice {
  key: number;
  text: string;
}

export function PresenceToasts() {
  const peers = usePeers();
  const [notices, setNotices] = useState<Notice[]>([]);
  const seen = useRef<readonly Peer[] | null>(null);
  const nextKey = useRef(0);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const before = seen.current;
    seen.current = peers;
    if (before === null || before === peers) return;
    const made = peerNotices(before, peers).map((text) => ({ key: nextKey.current++, text }));
    if (made.length === 0) return;
    setNotices((list) => [...list, ...made]);
    const keys = new Set(made.map((n) => n.key));
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setNotices((list) => list.filter((n) => !keys.has(n.key)));
    }, NOTICE_MS);
    timers.current.add(timer);
  }, [peers]);

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);

  return (
    <div className="presence-toasts" role="status" aria-live="polite">
      {notices.map((n) => (
        <div key={n.key} className="presence-toast">
          {n.text}
        </div>
      ))}
    </div>
  );
}
