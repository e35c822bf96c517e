// The "/" menu of blocks: filtered by what follows the slash, taken with Enter or a click.
import type { Editor, Range } from "@tiptap/core";
import { useEffect, useLayoutEffect, useRef, useState, type MutableRefObject } from "react";
import { createPortal } from "react-dom";
import { cx } from "../components/cx";
import { useLayer } from "../components/focus";
import { matchingEntries, type SlashEntry } from "./slash";

export type SlashState = { query: string; range: Range; rect: DOMRect | null; editor: Editor };
export type SlashKeys = { key: (event: KeyboardEvent) => boolean };

type Props = {
  menu: SlashState;
  entries: SlashEntry[];
  handle: MutableRefObject<SlashKeys | null>;
  onPick: (entry: SlashEntry, menu: SlashState) => void;
  onClose: () => void;
};

export function SlashMenu({ menu, entries, handle, onPick, onClose }: Props) {
  const shown = matchingEntries(entries, menu.query);
  const [active, setActive] = useState(0);
  const list = useRef<HTMLDivElement>(null);
  useLayer(list);
  useEffect(() => setActive(0), [menu.query]);
  useLayoutEffect(() => {
    list.current?.querySelector<HTMLElement>("[aria-selected=true]")?.scrollIntoView({ block: "nearest" });
  }, [active]);

  handle.current = {
    key: (event) => {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        if (shown.length > 0) setActive((active + (event.key === "ArrowDown" ? 1 : shown.length - 1)) % shown.length);
        return true;
      }
      if (event.key === "Enter") {
        if (shown.length === 0) return false;
        onPick(shown[Math.min(active, shown.length - 1)], menu);
        return true;
      }
      if (event.key === "Escape") {
        onClose();
        return true;
      }
      return false;
    },
  };

  const rect = menu.rect;
  const style = rect ? { left: rect.left, top: rect.bottom + 4 } : { left: 16, top: 96 };
  const groups = [...new Set(shown.map((entry) => entry.group))];
  return createPortal(
    <div
      ref={list}
      role="listbox"
      aria-label="Blocks"
      style={style}
      className="fixed z-[70] max-h-80 w-64 overflow-y-auto rounded-lg bg-popover p-1 text-ui shadow-lg ring-1 ring-hairline"
      onPointerDown={(event) => event.preventDefault()}
    >
      {shown.length === 0 && <div className="px-2 py-1.5 text-mute">No results</div>}
      {groups.map((group) => (
        <div key={group} role="group" aria-label={group}>
          <div className="px-2 pt-1.5 pb-0.5 text-body-sm font-medium text-mute">{group}</div>
          {shown
            .filter((entry) => entry.group === group)
            .map((entry) => {
              const i = shown.indexOf(entry);
              return (
                <div
                  key={entry.title}
                  role="option"
                  aria-selected={i === active}
                  onPointerEnter={() => setActive(i)}
                  onClick={() => onPick(entry, menu)}
                  className={cx("flex cursor-default items-center justify-between rounded-md px-2 py-1.5", i === active && "bg-hairline-soft")}
                >
                  <span>{entry.title}</span>
                  {entry.shortcut && <span className="font-mono text-body-sm text-mute">{entry.shortcut}</span>}
                </div>
              );
            })}
        </div>
      ))}
    </div>,
    document.body,
  );
}
