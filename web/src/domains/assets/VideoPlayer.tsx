import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from "react";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure } from "../../components/feedback";
import { Select } from "../../components/menus";
import { useLoad } from "../../ipc/hooks";
import { assetsApi } from "../../api/assets";
import {
  bufferedEnd, playerAction, playTime, speedLabel, SPEEDS, stepSeek, stepSpeed, stepVolume, SEEK_STEP, VOLUME_STEP,
  type PlayerAction,
} from "./player";

export type PlayerLook = "framed" | "filling";

// Below this width the two time texts give their room to the seek slider.
const NARROW = 420;

/** Plays a library video through the short-lived link the back end gives for it. */
export default function VideoPlayer({ assetId, label, look, className }: { assetId: string; label: string; look: PlayerLook; className?: string }) {
  const [link] = useLoad(() => assetsApi.assetLink(assetId), assetId, { topics: [] });
  if (link.state === "loading") return <Skeleton label={`Loading ${label}`} className={cx("aspect-video w-full", className)} />;
  if (link.state === "failed") return <LoadFailure what={label} />;
  return <Player url={link.data.url} label={label} look={look} className={className} />;
}

type PictureVideo = HTMLVideoElement & { requestPictureInPicture?: () => Promise<unknown> };

function offersPicture(): boolean {
  const doc = document as Document & { pictureInPictureEnabled?: boolean };
  return doc.pictureInPictureEnabled === true && typeof (HTMLVideoElement.prototype as PictureVideo).requestPictureInPicture === "function";
}

function Player({ url, label, look, className }: { url: string; label: string; look: PlayerLook; className?: string }) {
  const box = useRef<HTMLDivElement>(null);
  const video = useRef<HTMLVideoElement>(null);
  const [playing, setPlaying] = useState(false);
  const [time, setTime] = useState(0);
  const [length, setLength] = useState(0);
  const [buffered, setBuffered] = useState(0);
  const [volume, setVolume] = useState(1);
  const [muted, setMuted] = useState(false);
  const [speed, setSpeed] = useState(1);
  const [full, setFull] = useState(false);
  const [picture, setPicture] = useState(false);
  const [pointerIn, setPointerIn] = useState(false);
  const [focusInBar, setFocusInBar] = useState(false);
  const [narrow, setNarrow] = useState(false);
  const [canPicture] = useState(offersPicture);

  useEffect(() => {
    const el = box.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => setNarrow(entry.contentRect.width < NARROW));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    const changed = () => setFull(document.fullscreenElement === box.current && box.current !== null);
    document.addEventListener("fullscreenchange", changed);
    return () => document.removeEventListener("fullscreenchange", changed);
  }, []);

  useEffect(() => {
    const el = video.current;
    if (!el) return;
    const enter = () => setPicture(true);
    const leave = () => setPicture(false);
    el.addEventListener("enterpictureinpicture", enter);
    el.addEventListener("leavepictureinpicture", leave);
    return () => {
      el.removeEventListener("enterpictureinpicture", enter);
      el.removeEventListener("leavepictureinpicture", leave);
    };
  }, []);

  const v = () => video.current;
  const toggle = () => {
    const el = v();
    if (!el) return;
    if (el.paused || el.ended) void el.play().catch(() => {});
    else el.pause();
  };
  const seekTo = (at: number) => {
    const el = v();
    if (!el) return;
    el.currentTime = at;
    setTime(at);
  };
  const changeVolume = (next: number) => {
    const el = v();
    if (!el) return;
    el.volume = next;
    el.muted = next === 0;
  };
  const toggleMute = () => {
    const el = v();
    if (!el) return;
    if (el.muted && el.volume === 0) el.volume = 1;
    el.muted = !el.muted;
  };
  const changeSpeed = (next: number) => {
    const el = v();
    if (el) el.playbackRate = next;
    setSpeed(next);
  };
  const togglePicture = () => {
    const el = v() as PictureVideo | null;
    if (!el || !canPicture) return;
    const doc = document as Document & { pictureInPictureElement?: Element | null; exitPictureInPicture?: () => Promise<void> };
    if (doc.pictureInPictureElement) void doc.exitPictureInPicture?.().catch(() => {});
    else void el.requestPictureInPicture?.().catch(() => {});
  };
  const toggleFull = () => {
    const el = box.current;
    if (!el) return;
    if (document.fullscreenElement === el) {
      void document.exitFullscreen().catch(() => setFull(false));
      return;
    }
    if (full) {
      setFull(false);
      return;
    }
    // Where the web view refuses full screen, the player fills the window instead.
    if (typeof el.requestFullscreen === "function") void el.requestFullscreen().catch(() => setFull(true));
    else setFull(true);
  };

  const act = (action: PlayerAction) => {
    const el = v();
    if (!el) return;
    const actions: Record<PlayerAction, () => void> = {
      toggle,
      mute: toggleMute,
      back: () => seekTo(stepSeek(el.currentTime, el.duration, -1)),
      forward: () => seekTo(stepSeek(el.currentTime, el.duration, 1)),
      louder: () => changeVolume(stepVolume(el.volume, 1)),
      quieter: () => changeVolume(stepVolume(el.volume, -1)),
      slower: () => changeSpeed(stepSpeed(el.playbackRate, -1)),
      faster: () => changeSpeed(stepSpeed(el.playbackRate, 1)),
      picture: togglePicture,
      full: toggleFull,
    };
    actions[action]();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const target = event.target as HTMLElement;
    const action = playerAction(event, {
      onButton: target.closest("button") !== null,
      inSpeedChoice: target.closest("[data-speed-choice]") !== null,
    });
    if (!action) return;
    if (action === "picture" && !canPicture) return;
    event.preventDefault();
    act(action);
  };

  const showBar = !playing || pointerIn || focusInBar;

  return (
    <div
      ref={box}
      role="region"
      aria-label={label}
      tabIndex={0}
      data-look={look}
      data-full={full || undefined}
      data-over-window={full || undefined}
      onKeyDown={onKeyDown}
      onPointerEnter={() => setPointerIn(true)}
      onPointerLeave={() => setPointerIn(false)}
      className={cx(
        "relative overflow-hidden focus-visible:outline-2 focus-visible:outline-focus",
        look === "framed" ? "rounded-lg border border-hairline bg-canvas" : "bg-black",
        full ? "fixed inset-0 z-[70] rounded-none border-0 bg-black" : className,
        !full && look === "framed" && "aspect-video w-full",
      )}
    >
      <video
        ref={video}
        src={url}
        preload="metadata"
        playsInline
        onClick={toggle}
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onEnded={() => setPlaying(false)}
        onTimeUpdate={(event) => {
          const el = event.currentTarget;
          setTime(el.currentTime);
          setBuffered(bufferedEnd(el.buffered, el.currentTime));
        }}
        onProgress={(event) => setBuffered(bufferedEnd(event.currentTarget.buffered, event.currentTarget.currentTime))}
        onLoadedMetadata={(event) => setLength(Number.isFinite(event.currentTarget.duration) ? event.currentTarget.duration : 0)}
        onDurationChange={(event) => setLength(Number.isFinite(event.currentTarget.duration) ? event.currentTarget.duration : 0)}
        onVolumeChange={(event) => {
          setVolume(event.currentTarget.volume);
          setMuted(event.currentTarget.muted);
        }}
        onRateChange={(event) => setSpeed(event.currentTarget.playbackRate)}
        className={cx("block size-full", look === "framed" || full ? "object-contain" : "object-cover")}
      />
      <div
        dir="ltr"
        data-control-bar
        data-shown={showBar || undefined}
        onFocus={() => setFocusInBar(true)}
        onBlur={(event) => {
          if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusInBar(false);
        }}
        className={cx(
          "absolute inset-x-3 bottom-3 flex h-9 items-center gap-1 rounded-lg bg-canvas-elevated/90 px-1.5 text-ink shadow ring-1 ring-hairline transition-opacity",
          showBar ? "opacity-100" : "pointer-events-none opacity-0",
        )}
      >
        <BarButton label={playing ? "Pause" : "Play"} keys={["K", "Space"]} onClick={toggle}>
          {playing ? <Glyph d="M5 3h2v10H5zM9 3h2v10H9z" /> : <Glyph d="M5 3l8 5-8 5z" />}
        </BarButton>
        <VolumeControl volume={volume} muted={muted} onMute={toggleMute} onVolume={changeVolume} />
        {!narrow && <span data-played className="px-1 text-body-sm tabular-nums">{playTime(time)}</span>}
        <Slider
          label="Seek"
          value={Math.min(time, length)}
          max={length}
          step={SEEK_STEP}
          valueText={`${playTime(time)} / ${playTime(length)}`}
          onChange={seekTo}
          buffered={Math.min(buffered, length)}
          marked
          className="mx-1 min-w-0 flex-1"
        />
        {!narrow && <span data-length className="px-1 text-body-sm tabular-nums">{playTime(length)}</span>}
        <Tooltip label="Playback speed" keys={["<", ">"]}>
          <span data-speed-choice className="inline-flex">
            <Select
              label="Playback speed"
              value={String(speed)}
              options={SPEEDS.map((s) => ({ value: String(s), label: speedLabel(s) }))}
              onChange={(value) => changeSpeed(Number(value))}
            />
          </span>
        </Tooltip>
        {canPicture && (
          <BarButton label="Picture in picture" keys={["P"]} pressed={picture} onClick={togglePicture}>
            <Glyph d="M2 3h12v10H2zM8 8h5v4H8z" />
          </BarButton>
        )}
        <BarButton label={full ? "Exit full window" : "Full window"} keys={["F"]} onClick={toggleFull}>
          {full ? <Glyph d="M6 2v4H2M10 2v4h4M6 14v-4H2M10 14v-4h4" /> : <Glyph d="M2 6V2h4M14 6V2h-4M2 10v4h4M14 10v4h-4" />}
        </BarButton>
      </div>
    </div>
  );
}

function Glyph({ d }: { d: string }) {
  return (
    <svg aria-hidden="true" width={16} height={16} viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth={1.5} strokeLinejoin="round">
      <path d={d} />
    </svg>
  );
}

function BarButton({ label, keys, pressed, onClick, children }: { label: string; keys: string[]; pressed?: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <Tooltip label={label} keys={keys}>
      <button
        type="button"
        aria-label={label}
        aria-pressed={pressed}
        onClick={onClick}
        className="inline-flex size-7 shrink-0 items-center justify-center rounded-md hover:bg-hairline-soft"
      >
        {children}
      </button>
    </Tooltip>
  );
}

function VolumeControl({ volume, muted, onMute, onVolume }: { volume: number; muted: boolean; onMute: () => void; onVolume: (v: number) => void }) {
  const [open, setOpen] = useState(false);
  const silent = muted || volume === 0;
  return (
    <div
      className="relative inline-flex"
      onPointerEnter={() => setOpen(true)}
      onPointerLeave={() => setOpen(false)}
      onFocus={() => setOpen(true)}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setOpen(false);
      }}
    >
      <BarButton label={silent ? "Unmute" : "Mute"} keys={["M"]} onClick={onMute}>
        {silent ? <Glyph d="M2 6h3l4-3v10L5 10H2zM11 6l4 4M15 6l-4 4" /> : <Glyph d="M2 6h3l4-3v10L5 10H2zM11 5.5a3.5 3.5 0 0 1 0 5" />}
      </BarButton>
      {open && (
        <div className="absolute bottom-full left-1/2 mb-1 flex h-28 w-8 -translate-x-1/2 justify-center rounded-md bg-canvas-elevated py-2 shadow ring-1 ring-hairline">
          <Slider
            label="Volume"
            value={muted ? 0 : volume}
            max={1}
            step={VOLUME_STEP}
            valueText={`${Math.round((muted ? 0 : volume) * 100)}%`}
            onChange={(next) => onVolume(Math.round(next * 10) / 10)}
            vertical
          />
        </div>
      )}
    </div>
  );
}

type SliderProps = {
  label: string;
  value: number;
  max: number;
  step: number;
  valueText: string;
  onChange: (value: number) => void;
  buffered?: number;
  marked?: boolean;
  vertical?: boolean;
  className?: string;
};

function Slider({ label, value, max, step, valueText, onChange, buffered, marked = false, vertical = false, className }: SliderProps) {
  const track = useRef<HTMLDivElement>(null);
  const [held, setHeld] = useState(false);
  const [mark, setMark] = useState<number | null>(null);
  const share = (n: number) => (max > 0 ? Math.min(1, Math.max(0, n / max)) : 0);

  const valueAt = (event: PointerEvent<HTMLDivElement>): number => {
    const rect = track.current!.getBoundingClientRect();
    const part = vertical ? (rect.bottom - event.clientY) / rect.height : (event.clientX - rect.left) / rect.width;
    return Math.min(1, Math.max(0, part)) * max;
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const moves: Record<string, number> = {
      ArrowLeft: Math.max(0, value - step),
      ArrowDown: Math.max(0, value - step),
      ArrowRight: Math.min(max, value + step),
      ArrowUp: Math.min(max, value + step),
      Home: 0,
      End: max,
    };
    if (!(event.key in moves) || event.metaKey || event.ctrlKey || event.altKey) return;
    // The slider's own keys stop here, so that the player's table does not act on them twice.
    event.preventDefault();
    event.stopPropagation();
    onChange(moves[event.key]);
  };

  return (
    <div
      role="slider"
      tabIndex={0}
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={max}
      aria-valuenow={value}
      aria-valuetext={valueText}
      aria-orientation={vertical ? "vertical" : "horizontal"}
      onKeyDown={onKeyDown}
      onPointerDown={(event) => {
        if (event.button !== 0 || max <= 0) return;
        event.currentTarget.setPointerCapture?.(event.pointerId);
        setHeld(true);
        onChange(valueAt(event));
      }}
      onPointerMove={(event) => {
        if (marked && max > 0) setMark(valueAt(event));
        if (held) onChange(valueAt(event));
      }}
      onPointerUp={() => setHeld(false)}
      onPointerCancel={() => setHeld(false)}
      onPointerLeave={() => setMark(null)}
      className={cx("relative flex cursor-pointer items-center justify-center rounded focus-visible:outline-2 focus-visible:outline-focus", vertical ? "h-full w-4" : "h-5", className)}
    >
      <div ref={track} className={cx("relative rounded-full bg-hairline", vertical ? "h-full w-1" : "h-1 w-full")}>
        {buffered !== undefined && <Fill part={share(buffered)} vertical={vertical} className="bg-mute/40" data="buffered" />}
        <Fill part={share(value)} vertical={vertical} className="bg-primary" data="played" />
        {mark !== null && (
          <span aria-hidden="true" data-mark className="absolute top-1/2 h-3 w-px -translate-y-1/2 bg-ink" style={{ left: `${share(mark) * 100}%` }} />
        )}
        <span
          aria-hidden="true"
          className={cx("absolute size-3 rounded-full bg-primary shadow", vertical ? "left-1/2 -translate-x-1/2 translate-y-1/2" : "top-1/2 -translate-x-1/2 -translate-y-1/2")}
          style={vertical ? { bottom: `${share(value) * 100}%` } : { left: `${share(value) * 100}%` }}
        />
      </div>
    </div>
  );
}

function Fill({ part, vertical, className, data }: { part: number; vertical: boolean; className: string; data: string }) {
  return (
    <span
      aria-hidden="true"
      data-fill={data}
      className={cx("absolute rounded-full", vertical ? "inset-x-0 bottom-0" : "inset-y-0 left-0", className)}
      style={vertical ? { height: `${part * 100}%` } : { width: `${part * 100}%` }}
    />
  );
}
