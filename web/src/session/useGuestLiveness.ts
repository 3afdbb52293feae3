// What a mounted guest workspace runs besides its store: the page-wide media base
// and the ping that ends the session when the host has gone.

import { useEffect } from "react";
import { useLatest } from "../util/useLatest";
import { startPing } from "./changeStream";
import { setGuestMediaBase } from "./guestMedia";
import { HOST_GONE, HOST_GONE_MS } from "./sessionFlows";
import { useSession } from "./SessionProvider";

export function useGuestLiveness(guest: { base: string; token: string } | null, send?: typeof fetch): void {
  const { leaveSession, notify } = useSession();
  const gone = useLatest(() => {
    void leaveSession();
    notify(HOST_GONE, HOST_GONE_MS);
  });
  const base = guest?.base ?? null;
  const token = guest?.token ?? null;
  useEffect(() => {
    if (base === null || token === null) return;
    setGuestMediaBase({ base, token });
    const stop = startPing(base, token, () => gone.current(), send);
    return () => {
      stop();
      setGuestMediaBase(null);
    };
  }, [base, token, gone, send]);
}
