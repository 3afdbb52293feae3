// The card's audio player: play and pause, a seek slider, the time, mute and volume.

import { useCallback, useRef, useState, type SyntheticEvent } from "react";
import { formatPlayTime } from "./playTime";

const STILL = "nodrag nopan";
const P = "node-audio-player";

export function AudioPlayer({
  url,
  label,
  mediaRef,
}: {
  url: string | null;
  label: string | null;
  mediaRef: (el: HTMLMediaElement | null) => void;
}) {
  const elRef = useRef<HTMLAudioElement | null>(null);
  const [playing, setPlaying] = useState(false);
  const [time, setTime] = useState(0);
  const [duration, setDuration] = useState(NaN);
  const [volume, setVolume] = useState(1);
  const [muted, setMuted] = useState(false);
  const known = Number.isFinite(duration) && duration > 0;

  const attach = useCallback(
    (node: HTMLAudioElement | null) => {
      elRef.current = node;
      mediaRef(node);
    },
    [mediaRef],
  );
  const follow = (e: SyntheticEvent<HTMLAudioElement>) => setTime(e.currentTarget.currentTime);
  const toggle = () => {
    const el = elRef.current;
    if (!el) return;
    if (el.paused) el.play().catch(() => {});
    else el.pause();
  };
  const seek = (value: number) => {
    const el = elRef.current;
    if (el) el.currentTime = value;
    setTime(value);
  };
  const changeVolume = (value: number) => {
    const el = elRef.current;
    setVolume(value);
    setMuted(value === 0);
    if (el) {
      el.volume = value;
      el.muted = value === 0;
    }
  };
  const toggleMute = () => {
    const el = elRef.current;
    const next = !muted;
    setMuted(next);
    if (el) el.muted = next;
  };
  const silent = muted || volume === 0;

  return (
    <div className={`${P} ${STILL}`} onMouseDown={(e) => e.stopPropagation()}>
      <audio
        ref={attach}
        src={url ?? undefined}
        preload="metadata"
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onTimeUpdate={follow}
        onSeeked={follow}
        onLoadedMetadata={(e) => setDuration(e.currentTarget.duration)}
        onDurationChange={(e) => setDuration(e.currentTarget.duration)}
        onEnded={(e) => {
          e.currentTarget.currentTime = 0;
          setTime(0);
          setPlaying(false);
        }}
      />
      {label && <div className={`${P}__label`}>{label}</div>}
      <div className={`${P}__controls`}>
        <button type="button" className={`${P}__btn`} title={playing ? "Pause" : "Play"} onClick={toggle}>
          {playing ? "❚❚" : "▶"}
        </button>
        <input
          type="range"
          className={`${P}__seek`}
          min={0}
          max={known ? duration : 100}
          step={0.05}
          value={time}
          onChange={(e) => seek(Number(e.target.value))}
        />
        <span className={`${P}__time`}>{formatPlayTime(time)}</span>
        <span className={`${P}__dur`}>/{formatPlayTime(duration)}</span>
        <span className={`${P}__volume`}>
          <button type="button" className={`${P}__btn`} title={silent ? "Unmute" : "Mute"} onClick={toggleMute}>
            {silent ? "🔇" : "🔊"}
          </button>
          <input
            type="range"
            className={`${P}__vol`}
            title="Volume"
            min={0}
            max={1}
            step={0.05}
            value={muted ? 0 : volume}
            onChange={(e) => changeVolume(Number(e.target.value))}
          />
        </span>
      </div>
    </div>
  );
}

/** An audio card without a source yet. */
export function EmptyAudioPlayer() {
  return (
    <div className={`${P} ${P}--empty ${STILL}`}>
      <div className={`${P}__controls`}>
        <button type="button" className={`${P}__btn`} title="No audio source yet" disabled>
          ▶
        </button>
        <input type="range" className={`${P}__seek`} min={0} max={100} step={0.05} value={0} disabled readOnly />
        <span className={`${P}__time`}>0:00</span>
        <span className={`${P}__dur`}>/0:00</span>
      </div>
    </div>
  );
}
