// The workspace's dialogs, each shown while the workspace store holds it open:
// quick connect, quick find, the add picker, graph settings, hosting and joining a
// session, About, and a new project; and the text fields' menu among them.

import { useEffect, useState } from "react";
import type { ActionContext } from "../../actions/actionContext";
import { handleQuickConnect } from "../../actions/nodeEditActions";
import { nativeApi } from "../../api/nativeApi";
import type { BuildInfo } from "../../api/types";
import { NewProjectDialog } from "../../project/NewProjectDialog";
import { CreateTypePicker } from "../../quick/CreateTypePicker";
import { QuickConnectDialog } from "../../quick/QuickConnectDialog";
import { QuickFindDialog } from "../../quick/QuickFindDialog";
import { TextFieldMenu } from "../../quick/TextFieldMenu";
import { HostSessionDialog } from "../../session/HostSessionDialog";
import { JoinSessionDialog } from "../../session/JoinSessionDialog";
import { useSession } from "../../session/SessionProvider";
import { GraphSettingsDialog } from "../../settings/dialog/GraphSettingsDialog";
import { useGraphSnapshot, useWorkspaceHandles, useWorkspaceState } from "../../store/WorkspaceContext";
import { useTabs } from "../../tabs/TabsProvider";
import { AboutDialog } from "./AboutDialog";

export interface WorkspaceDialogsProps {
  actions: ActionContext;
  /** Adds what the add picker chose. */
  onPickCreate: (kind: string) => void;
  showToast: (msg: string, ok: boolean, ms?: number) => void;
}

/** Build info is the local side's, also in a guest workspace. */
function useBuildInfo(): BuildInfo | null {
  const [buildInfo, setBuildInfo] = useState<BuildInfo | null>(null);
  useEffect(() => {
    let live = true;
    nativeApi.getBuildInfo().then(
      (info) => live && setBuildInfo(info),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return buildInfo;
}

export function WorkspaceDialogs({ actions, onPickCreate, showToast }: WorkspaceDialogsProps) {
  const { workspace } = useWorkspaceHandles();
  const { nodes } = useGraphSnapshot();
  const dialogs = useWorkspaceState((s) => s.dialogs);
  const { startHosting, joinSession } = useSession();
  const { createTab } = useTabs();
  const buildInfo = useBuildInfo();
  const { close } = workspace;

  const quickConnectId = dialogs.quickConnect;
  const quickConnectSource = quickConnectId === null ? undefined : nodes.find((n) => n.id === quickConnectId);
  const confirmQuickConnect = (title: string) => {
    if (quickConnectId === null) return;
    close("quickConnect");
    void handleQuickConnect(actions, quickConnectId, title).catch((err: unknown) =>
      console.error("Quick connect failed", err),
    );
  };

  return (
    <>
      {quickConnectSource && (
        <QuickConnectDialog
          sourceTitle={quickConnectSource.title}
          onConfirm={confirmQuickConnect}
          onCancel={() => close("quickConnect")}
        />
      )}
      {dialogs.quickFind && (
        <QuickFindDialog nodes={nodes} onSelect={workspace.goToNode} onClose={() => close("quickFind")} />
      )}
      {dialogs.picker && (
        <CreateTypePicker pos={dialogs.picker.screen} onPick={onPickCreate} onClose={() => close("picker")} />
      )}
      <TextFieldMenu />
      {dialogs.settings && (
        <GraphSettingsDialog nodeCount={nodes.length} initialTab={dialogs.settings} onClose={() => close("settings")} />
      )}
      {dialogs.hostSession && (
        <HostSessionDialog
          onCancel={() => close("hostSession")}
          onConfirm={(hosted) => {
            close("hostSession");
            void startHosting(hosted);
          }}
        />
      )}
      {dialogs.joinSession && (
        <JoinSessionDialog
          onCancel={() => close("joinSession")}
          onConfirm={(join) => {
            close("joinSession");
            void joinSession(join);
          }}
        />
      )}
      {dialogs.about && <AboutDialog info={buildInfo} onClose={() => close("about")} />}
      {dialogs.newProject && (
        <NewProjectDialog
          onCancel={() => close("newProject")}
          onCreate={(name, presetId) => {
            close("newProject");
            createTab(name, presetId).catch((err: unknown) =>
              showToast("Failed to create project: " + String(err), false, 4000),
            );
          }}
        />
      )}
    </>
  );
}
