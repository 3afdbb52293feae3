// The workspace's left column: search, filters, statistics, graph notes and
// the node list grouped by region. It stores nothing itself; choices and the
// notes text go to the workspace through the callbacks.

import {
  memo,
  useCallback,
  useDeferredValue,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from "react";
import { AppMark } from "../icons/AppMark";
import { useViewCommands } from "../store/useViewCommands";
import type { ViewCommands } from "../store/workspaceStore";
import { useLatest } from "../util/useLatest";
import type { NodeParamOption, TesEdge, TesNode, TesRegion } from "../api/types";
import { displayLabel } from "../canvas/nodeHelpers";
import { ChevronDownIcon, ChevronLeftIcon, ChevronRightIcon, CloseIcon, SearchIcon } from "../icons/icons";
import { useSettings } from "../settings/SettingsProvider";
import { chipStyle, visibleChips } from "./chips";
import { indexEdges } from "./edgeIndex";
import { filterableDefs, filterNodes, hasChosenFilter, prepareSearchTexts, tagList } from "./filtering";
import { countLine, groupByRegion, SORT_KEYS, sortNodes, stepCursor, type SortKey } from "./listing";
import { listSlices, useListView, type RunSlice } from "./rowWindow";
import { averageDegreeText, mostConnected, mostConnectedText, optionCounts } from "./stats";

export interface SidebarProps {
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
  selectedNodeId: string | null;
  selectedRegionId: string | null;
  onSelectNode: (node: TesNode) => void;
  onSelectRegion: (region: TesRegion) => void;
  onHighlight: (nodeIds: string[]) => void;
  onScrollToNode: (node: TesNode) => void;
  /** The workspace's view commands: focusing the search is one of them. */
  viewCommands?: ViewCommands;
  graphNotes: string;
  onNotesChange: (text: string) => void;
}

type Choices = Record<string, string | null>;

const REGION_DEFAULT_COLOR = "#484848";

function cls(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}

/** Drawn again only when its inputs change, not with every change of the workspace around it. */
export const Sidebar = memo(SidebarColumn);

/**
 * The search field, drawn again only when its text changes: the list's own redraws (its window of rows
 * following the list's height) leave the field as it is.
 */
const SearchInput = memo(function SearchInput({
  inputRef,
  value,
  onChange,
}: {
  inputRef: RefObject<HTMLInputElement | null>;
  value: string;
  onChange: (text: string) => void;
}) {
  return (
    <input ref={inputRef} placeholder="Search…" value={value} onChange={(event) => onChange(event.target.value)} />
  );
});

function SidebarColumn(props: SidebarProps) {
  // The lists' index, filters and order follow in a render of their own: a large map's load
  // is drawn without waiting for them.
  const nodes = useDeferredValue(props.nodes);
  const edges = useDeferredValue(props.edges);
  const regions = useDeferredValue(props.regions);
  const { activeParamDefs, activeEdgeParamDefs, getNodeColor } = useSettings();

  const [search, setSearchText] = useState("");
  const [nodeFilters, setNodeFilters] = useState<Choices>({});
  const [edgeFilters, setEdgeFilters] = useState<Choices>({});
  const [tag, setTag] = useState<string | null>(null);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [widened, setWidened] = useState<ReadonlySet<string>>(new Set());
  const [open, setOpen] = useState({ filters: false, stats: false, notes: false, nodes: true });
  const [otherCollapsed, setOtherCollapsed] = useState(false);
  const [cursor, setCursor] = useState(0);
  const [sortKey, setSortKey] = useState<SortKey>("default");

  // The cursor starts over when the search or a node or edge filter changes.
  const setSearch = useCallback((text: string) => {
    setSearchText(text);
    setCursor(0);
  }, []);
  const choose = (set: typeof setNodeFilters, defId: string, slug: string | null) => {
    set((current) => ({ ...current, [defId]: slug }));
    setCursor(0);
  };

  const nodeDefs = useMemo(() => filterableDefs(activeParamDefs), [activeParamDefs]);
  const edgeDefs = useMemo(() => filterableDefs(activeEdgeParamDefs), [activeEdgeParamDefs]);
  const tags = useMemo(() => tagList(nodes), [nodes]);
  const index = useMemo(() => indexEdges(edges), [edges]);

  const chosen = hasChosenFilter({ search, nodeFilters, edgeFilters, tag }, nodeDefs, edgeDefs);
  const filtering = search !== "" || chosen;
  // A change of the selection or of the notes draws the rows again without listing anew.
  const listed = useMemo(
    () => filterNodes(nodes, index, { search, nodeFilters, edgeFilters, tag }, activeParamDefs, activeEdgeParamDefs),
    [nodes, index, search, nodeFilters, edgeFilters, tag, activeParamDefs, activeEdgeParamDefs],
  );
  const sorted = useMemo(() => sortNodes(listed, sortKey, index.degree), [listed, sortKey, index]);
  const { groups, other } = useMemo(() => groupByRegion(sorted, regions, search), [sorted, regions, search]);

  // The canvas highlights the listed nodes while a filter is active, told
  // whenever the search, a filter or the number of nodes changes; a key that
  // lists the same nodes as before tells it nothing new, so it is not told.
  // It is told once the list has answered on screen: on a large map the
  // canvas's highlight takes longer than a key, and keys typed before it is
  // told make one highlight, of the last listing.
  const latest = useLatest({ filtering, listed, onHighlight: props.onHighlight });
  const told = useRef<readonly string[] | null>(null);
  useEffect(() => {
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => {
        const { filtering: active, listed: shown, onHighlight } = latest.current;
        const ids = active ? shown.map((n) => n.id) : [];
        if (told.current && sameIds(told.current, ids)) return;
        told.current = ids;
        onHighlight(ids);
      }, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [latest, search, nodeFilters, edgeFilters, tag, nodes.length]);
  // The lower-case texts the search reads are made while the page is idle after the nodes change,
  // so the first key does not make them for every node.
  useEffect(() => prepareSearchTexts(nodes), [nodes]);

  const searchRef = useRef<HTMLInputElement>(null);
  const [view, listRef] = useListView(sorted.length);
  useViewCommands(props.viewCommands, { focusSearch: () => searchRef.current?.focus() });

  const step = (delta: 1 | -1) => {
    const next = stepCursor(cursor, delta, sorted.length);
    setCursor(next);
    props.onScrollToNode(sorted[next]);
  };

  const toggleIn = (set: typeof setCollapsed, id: string) =>
    set((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const filterGroups = (
    defs: readonly { id: string; displayName: string; options: NodeParamOption[] }[],
    choices: Choices,
    set: typeof setNodeFilters,
    edge: boolean,
  ) =>
    defs.length > 0 && (
      <div className={cls("sidebar__filters", edge && "sidebar__filters--edge")}>
        {defs.map((def) => (
          <OptionGroup
            key={def.id}
            label={def.displayName}
            edge={edge}
            options={def.options}
            chosen={choices[def.id] ?? null}
            widened={widened.has(def.id)}
            onChoose={(slug) => choose(set, def.id, slug)}
            onWiden={() => toggleIn(setWidened, def.id)}
          />
        ))}
      </div>
    );

  const nodeRow = (node: TesNode, child: boolean) => (
    <button
      type="button"
      key={node.id}
      className={cls(
        "node-list-item",
        child && "hierarchy-child",
        node.id === props.selectedNodeId && "node-list-item--active",
      )}
      onClick={() => props.onSelectNode(node)}
    >
      <span className="node-list-item__dot" style={{ background: getNodeColor(node) }} />
      <span className="node-list-item__title">{displayLabel(node)}</span>
      {node.eventDate && <span className="node-list-item__date">{node.eventDate}</span>}
    </button>
  );

  // The rows of each run that exist: the regions' members, then the other nodes.
  const slices = listSlices(
    [
      ...groups.map(({ region, nodes: members }) => ({
        header: true,
        count: members.length,
        shown: !collapsed.has(region.id) || filtering,
      })),
      { header: groups.length > 0, count: other.length, shown: groups.length === 0 || !otherCollapsed },
    ],
    view,
  );
  const otherSlice = slices[groups.length];
  const rows = (list: readonly TesNode[], slice: RunSlice, child: boolean) => (
    <>
      {slice.before > 0 && <div aria-hidden style={{ height: slice.before }} />}
      {list.slice(slice.from, slice.to).map((node) => nodeRow(node, child))}
      {slice.after > 0 && <div aria-hidden style={{ height: slice.after }} />}
    </>
  );

  const hasFilters = nodeDefs.length > 0 || edgeDefs.length > 0 || tags.length > 0;

  return (
    <aside className="sidebar">
      <div className="sidebar__brand">
        <AppMark />
        Tessarin
      </div>

      <div className="sidebar__search">
        <SearchIcon size={12} />
        <SearchInput inputRef={searchRef} value={search} onChange={setSearch} />
        {search !== "" && (
          <button
            type="button"
            className="icon-btn"
            title="Clear search"
            aria-label="Clear search"
            onClick={() => setSearch("")}
          >
            <CloseIcon size={11} />
          </button>
        )}
        {filtering && sorted.length > 1 && (
          <>
            <button
              type="button"
              className="icon-btn sidebar__nav-btn"
              title="Previous match"
              aria-label="Previous match"
              onClick={() => step(-1)}
            >
              <ChevronLeftIcon size={11} />
            </button>
            <button
              type="button"
              className="icon-btn sidebar__nav-btn"
              title="Next match"
              aria-label="Next match"
              onClick={() => step(1)}
            >
              <ChevronRightIcon size={11} />
            </button>
          </>
        )}
      </div>

      {hasFilters && (
        <SectionToggle
          label="Filters"
          open={open.filters}
          onToggle={() => setOpen((o) => ({ ...o, filters: !o.filters }))}
        >
          {chosen && <span className="sidebar__filter-active-dot" />}
        </SectionToggle>
      )}
      {hasFilters && open.filters && (
        <>
          {filterGroups(nodeDefs, nodeFilters, setNodeFilters, false)}
          {filterGroups(edgeDefs, edgeFilters, setEdgeFilters, true)}
          {tags.length > 0 && (
            <div className="sidebar__filters">
              <div className="filter-group">
                <div className="filter-group__label">Tags</div>
                <div className="filter-group__chips">
                  <Chip label="All" active={tag === null} onPress={() => setTag(null)} />
                  {tags.map((t) => (
                    <Chip key={t} label={t} active={tag === t} onPress={() => setTag(tag === t ? null : t)} />
                  ))}
                </div>
              </div>
            </div>
          )}
        </>
      )}

      <SectionToggle
        label="Graph Stats"
        open={open.stats}
        onToggle={() => setOpen((o) => ({ ...o, stats: !o.stats }))}
      />
      {open.stats && <StatsSection nodes={nodes} edges={edges} regions={regions} degree={index.degree} />}

      <SectionToggle
        label="Graph Notes"
        className="sidebar__notes-toggle"
        open={open.notes}
        onToggle={() => setOpen((o) => ({ ...o, notes: !o.notes }))}
      />
      {open.notes && (
        <textarea
          className="sidebar__notes"
          rows={5}
          placeholder="Notes about this graph…"
          value={props.graphNotes}
          onChange={(event) => props.onNotesChange(event.target.value)}
        />
      )}

      <SectionToggle label="Nodes" open={open.nodes} onToggle={() => setOpen((o) => ({ ...o, nodes: !o.nodes }))} />
      {open.nodes && (
        <>
          {nodes.length > 1 && (
            <div className="sidebar__sort">
              {SORT_KEYS.map(({ key, label }) => (
                <button
                  type="button"
                  key={key}
                  className={cls("sort-btn", key === sortKey && "sort-btn--active")}
                  onClick={() => setSortKey(key)}
                >
                  {label}
                </button>
              ))}
            </div>
          )}
          <div className="sidebar__list" ref={listRef}>
            {nodes.length === 0 && regions.length === 0 ? (
              <div className="sidebar__empty">No nodes yet — add one to get started</div>
            ) : (
              sorted.length === 0 &&
              groups.length === 0 && <div className="sidebar__empty">No nodes match this filter</div>
            )}
            {groups.map(({ region, nodes: members }, i) => {
              const isCollapsed = collapsed.has(region.id);
              const slice = slices[i];
              const hasMembers = members.length > 0;
              return (
                <div key={region.id} className="hierarchy-group">
                  <div
                    className={cls("hierarchy-row", region.id === props.selectedRegionId && "hierarchy-row--active")}
                  >
                    <button
                      type="button"
                      className="hierarchy-toggle"
                      title={isCollapsed ? "Expand" : "Collapse"}
                      aria-label={isCollapsed ? "Expand" : "Collapse"}
                      disabled={!hasMembers}
                      onClick={() => toggleIn(setCollapsed, region.id)}
                    >
                      {hasMembers && (isCollapsed ? <ChevronRightIcon size={10} /> : <ChevronDownIcon size={10} />)}
                    </button>
                    <button type="button" className="hierarchy-label" onClick={() => props.onSelectRegion(region)}>
                      <span
                        className="node-list-item__dot node-list-item__dot--region"
                        style={{ background: region.color || REGION_DEFAULT_COLOR }}
                      />
                      {region.title || "Region"}
                      {isCollapsed && <span className="hierarchy-count">{members.length}</span>}
                    </button>
                  </div>
                  {slice && <div className="hierarchy-children">{rows(members, slice, true)}</div>}
                </div>
              );
            })}
            {other.length > 0 &&
              (groups.length > 0 ? (
                <div className="hierarchy-group">
                  <button
                    type="button"
                    className="hierarchy-row hierarchy-row--uncontained"
                    aria-expanded={!otherCollapsed}
                    onClick={() => setOtherCollapsed((c) => !c)}
                  >
                    <span className="hierarchy-toggle">
                      {otherCollapsed ? <ChevronRightIcon size={10} /> : <ChevronDownIcon size={10} />}
                    </span>
                    <span className="hierarchy-label-plain">Other Nodes</span>
                    {otherCollapsed && <span className="hierarchy-count">{other.length}</span>}
                  </button>
                  {otherSlice && <div className="hierarchy-children">{rows(other, otherSlice, true)}</div>}
                </div>
              ) : (
                otherSlice && rows(other, otherSlice, false)
              ))}
          </div>
        </>
      )}

      <div className="sidebar__count">
        {countLine(filtering, listed.length, nodes.length, groups.length, regions.length)}
      </div>
    </aside>
  );
}

function sameIds(a: readonly string[], b: readonly string[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

function SectionToggle(props: {
  label: string;
  open: boolean;
  onToggle: () => void;
  className?: string;
  children?: ReactNode;
}) {
  return (
    <button
      type="button"
      className={props.className ?? "sidebar__stats-toggle"}
      aria-expanded={props.open}
      onClick={props.onToggle}
    >
      {props.open ? <ChevronDownIcon size={10} /> : <ChevronRightIcon size={10} />}
      {props.label}
      {props.children}
    </button>
  );
}

function Chip(props: { label: string; active: boolean; onPress: () => void; color?: string | null; more?: boolean }) {
  return (
    <button
      type="button"
      className={cls("filter-chip", props.active && "filter-chip--active", props.more && "filter-chip--more")}
      style={chipStyle(props.color, props.active)}
      aria-pressed={props.more ? undefined : props.active}
      onClick={props.onPress}
    >
      {props.label}
    </button>
  );
}

function OptionGroup(props: {
  label: string;
  edge?: boolean;
  options: NodeParamOption[];
  chosen: string | null;
  widened: boolean;
  onChoose: (slug: string | null) => void;
  onWiden: () => void;
}) {
  const { shown, more } = visibleChips(props.options, props.widened);
  return (
    <div className="filter-group">
      <div className="filter-group__label">
        {props.label}
        {props.edge && <span className="filter-group__edge-tag">edge</span>}
      </div>
      <div className="filter-group__chips">
        <Chip label="All" active={props.chosen === null} onPress={() => props.onChoose(null)} />
        {shown.map((o) => (
          <Chip
            key={o.id}
            label={o.label}
            color={o.color}
            active={props.chosen === o.valueSlug}
            onPress={() => props.onChoose(props.chosen === o.valueSlug ? null : o.valueSlug)}
          />
        ))}
        {more !== null && <Chip label={more} active={false} more onPress={props.onWiden} />}
      </div>
    </div>
  );
}

function StatsSection(props: {
  nodes: TesNode[];
  edges: TesEdge[];
  regions: TesRegion[];
  degree: ReadonlyMap<string, number>;
}) {
  const { activeParamDefs, activeEdgeParamDefs } = useSettings();
  const top = mostConnected(props.nodes, props.degree);
  const row = (label: string, value: ReactNode, extra?: { name?: boolean; title?: string }) => (
    <div className="stats-row" key={label}>
      <span className="stats-label">{label}</span>
      <span className={cls("stats-val", extra?.name && "stats-val--name")} title={extra?.title}>
        {value}
      </span>
    </div>
  );
  const section = (key: string, heading: ReactNode, counts: ReturnType<typeof optionCounts>) => (
    <div key={key}>
      <div className="stats-section-label">{heading}</div>
      {counts.map(({ option, count }) => (
        <div className="stats-row" key={option.id}>
          {option.color && <span className="stats-dot" style={{ background: option.color }} />}
          <span className="stats-label">{option.label}</span>
          <span className="stats-val">{count}</span>
        </div>
      ))}
    </div>
  );
  return (
    <div className="sidebar__stats">
      {row("Nodes", props.nodes.length)}
      {row("Edges", props.edges.length)}
      {row("Regions", props.regions.length)}
      {row("Avg edges/node", averageDegreeText(props.nodes.length, props.edges.length))}
      {top && row("Most connected", mostConnectedText(top), { name: true, title: top.label })}
      {filterableDefs(activeParamDefs).map((def) =>
        section(def.id, def.displayName, optionCounts(def.options, def.id, props.nodes)),
      )}
      {filterableDefs(activeEdgeParamDefs).map((def) =>
        section(
          def.id,
          <>
            {def.displayName} <small>edges</small>
          </>,
          optionCounts(def.options, def.id, props.edges),
        ),
      )}
    </div>
  );
}
