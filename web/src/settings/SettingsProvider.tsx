// The active project's graph settings and interface switches for one workspace,
// and the functions that turn parameter values into what the canvas draws.

import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { nativeApi } from "../api/nativeApi";
import type { EdgeParamDef, GraphExportSettings, GraphSettings, NodeParamDef } from "../api/types";
import {
  boolText,
  DEFAULT_SWITCHES,
  parseExpandSwitch,
  parseOnSwitch,
  parseRoutingMode,
  SWITCH_KEYS,
  type EdgeRoutingMode,
  type Switches,
} from "./switches";
import { makeValueFunctions, type ValueFunctions } from "./values";

/** A local project's settings, or the settings block a guest receives from the host. */
export type WorkspaceSettings = GraphSettings | GraphExportSettings;

export interface SettingsValue extends Switches, ValueFunctions {
  settings: WorkspaceSettings | null;
  refreshSettings: () => Promise<void>;
  activeParamDefs: NodeParamDef[];
  activeEdgeParamDefs: EdgeParamDef[];
  colorDriverParam: NodeParamDef | null;
  setEdgeRoutingMode: (mode: EdgeRoutingMode) => Promise<void>;
  setSnapToGrid: (value: boolean) => Promise<void>;
  setExpandNodesByDefault: (value: boolean) => Promise<void>;
  setApiEnabled: (value: boolean) => Promise<void>;
}

const SettingsContext = createContext<SettingsValue | null>(null);

const sameJson = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

const EMPTY_NODE_DEFS: NodeParamDef[] = [];
const EMPTY_EDGE_DEFS: EdgeParamDef[] = [];

export function SettingsProvider({ seed, children }: { seed?: WorkspaceSettings | null; children?: ReactNode }) {
  const [settings, setSettings] = useState<WorkspaceSettings | null>(seed ?? null);
  const [switches, setSwitches] = useState<Switches>(DEFAULT_SWITCHES);
  const mounted = useRef(true);
  const seedRef = useRef(seed);
  // Set at commit, before the effects below read it.
  useLayoutEffect(() => {
    seedRef.current = seed;
  }, [seed]);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const refreshSettings = useCallback(async () => {
    const seeded = seedRef.current;
    if (seeded) {
      setSettings(seeded);
      return;
    }
    try {
      const [graphSettings, mode, snap, api, expand] = await Promise.all([
        nativeApi.getGraphSettings(),
        nativeApi.getAppSetting(SWITCH_KEYS.edgeRoutingMode),
        nativeApi.getAppSetting(SWITCH_KEYS.snapToGrid),
        nativeApi.getAppSetting(SWITCH_KEYS.apiEnabled),
        nativeApi.getAppSetting(SWITCH_KEYS.expandNodesByDefault),
      ]);
      // A workspace that went away, or was seeded meanwhile, drops the answer.
      if (!mounted.current || seedRef.current) return;
      // Values read again unchanged keep their objects, so nothing that shows them draws again.
      setSettings((current) => (sameJson(current, graphSettings) ? current : graphSettings));
      setSwitches((current) => {
        const next: Switches = {
          edgeRoutingMode: parseRoutingMode(mode, current.edgeRoutingMode),
          snapToGrid: parseOnSwitch(snap),
          apiEnabled: parseOnSwitch(api),
          expandNodesByDefault: parseExpandSwitch(expand),
        };
        return sameJson(current, next) ? current : next;
      });
    } catch (err) {
      console.error("Failed to load graph settings", err);
    }
  }, []);

  useEffect(() => {
    void refreshSettings();
  }, [seed, refreshSettings]);

  const setSwitch = useCallback(async <K extends keyof Switches>(name: K, value: Switches[K], stored: string) => {
    setSwitches((current) => ({ ...current, [name]: value }));
    await nativeApi.setAppSetting(SWITCH_KEYS[name], stored);
  }, []);

  const value = useMemo<SettingsValue>(() => {
    const activeParamDefs = settings?.paramDefs ?? EMPTY_NODE_DEFS;
    const activeEdgeParamDefs = settings?.edgeParamDefs ?? EMPTY_EDGE_DEFS;
    return {
      settings,
      refreshSettings,
      activeParamDefs,
      activeEdgeParamDefs,
      colorDriverParam: activeParamDefs.find((d) => d.drivesColor) ?? null,
      ...switches,
      setEdgeRoutingMode: (mode) => setSwitch("edgeRoutingMode", mode, mode),
      setSnapToGrid: (v) => setSwitch("snapToGrid", v, boolText(v)),
      setExpandNodesByDefault: (v) => setSwitch("expandNodesByDefault", v, boolText(v)),
      setApiEnabled: (v) => setSwitch("apiEnabled", v, boolText(v)),
      ...makeValueFunctions(activeParamDefs, activeEdgeParamDefs),
    };
  }, [settings, switches, refreshSettings, setSwitch]);

  return <SettingsContext.Provider value={value}>{children}</SettingsContext.Provider>;
}

export function useSettings(): SettingsValue {
  const value = useContext(SettingsContext);
  if (!value) throw new Error("useSettings must be used inside SettingsProvider");
  return value;
}
