// The top of the page: the tab list above the session above what is shown.

import { SessionProvider, type SessionProviderProps } from "../session/SessionProvider";
import { TabsProvider } from "../tabs/TabsProvider";
import { RootContent } from "./RootContent";

export function Root({ session }: { session?: Omit<SessionProviderProps, "children"> }) {
  return (
    <TabsProvider>
      <SessionProvider {...session}>
        <RootContent />
      </SessionProvider>
    </TabsProvider>
  );
}
