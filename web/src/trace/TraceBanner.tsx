// The banner over the canvas while a trace is shown: the seed, the direction
// switch and a one-line summary of what the trace reached.

import { ArrowLeftIcon, ArrowRightIcon, CloseIcon, NetworkIcon } from "../icons/icons";
import type { TraceDirection } from "./useTrace";

export interface TraceBannerProps {
  seedLabel: string;
  direction: TraceDirection;
  reachedCount: number;
  maxHop: number;
  setTraceDirection: (direction: TraceDirection) => void;
  clearTrace: () => void;
}

const plural = (n: number, word: string) => (n === 1 ? word : word + "s");

function TraceSummary({
  direction,
  reachedCount,
  maxHop,
}: Pick<TraceBannerProps, "direction" | "reachedCount" | "maxHop">) {
  const verb = direction === "downstream" ? "affects" : "depends on";
  if (reachedCount === 0) return <>{`No nodes ${direction} — this node ${verb} nothing it's linked to.`}</>;
  return (
    <>
      {`This node ${verb} `}
      <b>{reachedCount}</b>
      {` ${plural(reachedCount, "node")}, up to `}
      <b>{maxHop}</b>
      {` ${plural(maxHop, "hop")} away.`}
    </>
  );
}

const DIRECTIONS: { direction: TraceDirection; label: string; tip: string; Icon: typeof ArrowRightIcon }[] = [
  {
    direction: "downstream",
    label: "Downstream",
    tip: "What this node leads to (follows arrows)",
    Icon: ArrowRightIcon,
  },
  { direction: "upstream", label: "Upstream", tip: "What leads to this node (against arrows)", Icon: ArrowLeftIcon },
];

export function TraceBanner(props: TraceBannerProps) {
  const { seedLabel, direction, setTraceDirection, clearTrace } = props;
  return (
    <div className="trace-control" role="region" aria-label="Impact trace">
      <div className="trace-control__head">
        <span className="trace-control__icon">
          <NetworkIcon />
        </span>
        <span className="trace-control__title" title={seedLabel}>
          {seedLabel}
        </span>
        <button
          type="button"
          className="trace-control__close"
          title="Exit trace (Esc)"
          aria-label="Exit trace"
          onClick={clearTrace}
        >
          <CloseIcon size={12} />
        </button>
      </div>
      <div className="trace-control__dirs" role="group" aria-label="Trace direction">
        {DIRECTIONS.map(({ direction: d, label, tip, Icon }) => (
          <button
            key={d}
            type="button"
            className={d === direction ? "trace-control__dir trace-control__dir--active" : "trace-control__dir"}
            title={tip}
            aria-pressed={d === direction}
            onClick={() => setTraceDirection(d)}
          >
            <Icon size={12} /> {label}
          </button>
        ))}
      </div>
      <div className="trace-control__stat">
        <TraceSummary {...props} />
      </div>
    </div>
  );
}
