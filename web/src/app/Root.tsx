// The top of the page: the tab list above the session above what is shown.

import { SessionProvider, type SessionValue } from "../session/SessionProvider";
import { TabsProvider } from "../tabs/TabsProvider";
import { RootContent } from "./RootContent";

export function Root({ session }: { session?: SessionValue }) {
  return (
    <TabsProvider>
      <SessionProvider value={session}>
        <RootContent />
      </SessionProvider>
    </TabsProvider>
  );
}
