import { createContext, useCallback, useContext, useEffect, useId, useMemo, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { cx } from "./cx";
import { Icon } from "./icons";
import { PRODUCT } from "../lib/product";

type Entry = { id: string; name?: string; back: () => void };

type FrameValues = {
  put: (entry: Entry) => void;
  remove: (id: string) => void;
  /** Counts the level-one headings a view shows; the frame names the screen itself while there is none. */
  shownHeading: (by: number) => void;
  end: HTMLElement | null;
};

const FrameContext = createContext<FrameValues | null>(null);

/**
 * Adds a name to the trail (or only a back action) while the calling view is shown. A changed name
 * or back action changes the entry where it stands: the trail keeps the order views were opened in.
 */
export function useTrail(name: string | undefined, back: () => void): void {
  const frame = useContext(FrameContext);
  const id = useId();
  useEffect(() => {
    frame?.put({ id, name, back });
  }, [frame, id, name, back]);
  useEffect(() => () => frame?.remove(id), [frame, id]);
}

/** A view's own level-one heading, shown in place of the hidden one the frame names the screen with. */
export function ScreenHeading({ className, children }: { className?: string; children: ReactNode }) {
  const frame = useContext(FrameContext);
  useEffect(() => {
    frame?.shownHeading(1);
    return () => frame?.shownHeading(-1);
  }, [frame]);
  return <h1 className={className}>{children}</h1>;
}

export function HeaderEnd({ children }: { children: ReactNode }) {
  const frame = useContext(FrameContext);
  return frame?.end ? createPortal(children, frame.end) : null;
}

/**
 * The panel every working screen is drawn in: the trail and the header slots above the view's
 * scrolling area. Base names (section, page, view) are followed by the names views add.
 */
export function ScreenFrame({ base, children }: { base: string[]; children: ReactNode }) {
  const [entries, setEntries] = useState<Entry[]>([]);
  const [end, setEnd] = useState<HTMLElement | null>(null);
  const put = useCallback(
    (entry: Entry) =>
      setEntries((now) => {
        const at = now.findIndex((e) => e.id === entry.id);
        if (at < 0) return [...now, entry];
        return now.map((e, index) => (index === at ? entry : e));
      }),
    [],
  );
  const remove = useCallback((id: string) => setEntries((now) => now.filter((e) => e.id !== id)), []);
  const [headings, setHeadings] = useState(0);
  const shownHeading = useCallback((by: number) => setHeadings((now) => now + by), []);
  const values = useMemo(() => ({ put, remove, shownHeading, end }), [put, remove, shownHeading, end]);

  const named = entries.filter((e) => e.name !== undefined);
  // Each name goes back through the entry after it: base names through the first added one.
  const items: { name: string; back?: () => void }[] = [
    ...base.map((name) => ({ name, back: entries[0]?.back })),
    ...named.map((entry) => {
      const after = entries[entries.indexOf(entry) + 1];
      return { name: entry.name as string, back: after?.back };
    }),
  ];
  const title = `the ${items.map((i) => i.name).join(" › ")} screen`;
  // The document's title names the screen; the window takes it as its own, and a screen reader reads it.
  const shownName = items[items.length - 1].name;
  useEffect(() => {
    document.title = `${shownName} — ${PRODUCT}`;
  }, [shownName]);
  useEffect(
    () => () => {
      document.title = PRODUCT;
    },
    [],
  );

  return (
    <FrameContext.Provider value={values}>
      {/* Narrow, the names and the header's actions wrap onto more lines rather than squeeze to nothing,
          and the header scrolls away above the view, which is given the frame's whole height. */}
      <div data-quote-title={title} className="view-frame @container/frame flex min-h-0 flex-1 flex-col">
        <div className="flex min-h-0 flex-1 flex-col overflow-y-auto">
          <header className="flex h-11 shrink-0 items-center gap-2 border-b border-hairline px-3 @max-[44em]/frame:h-auto @max-[44em]/frame:min-h-11 @max-[44em]/frame:flex-wrap @max-[44em]/frame:gap-y-1 @max-[44em]/frame:py-1.5">
            <nav aria-label="Where you are" className="flex min-w-0 items-center gap-1 overflow-x-clip text-ui @max-[44em]/frame:flex-wrap">
              {items.map((item, index) => {
                const last = index === items.length - 1;
                // The last name gives way first; the section's and page's stay readable while it can.
                return (
                  <span key={`${index}:${item.name}`} className={cx("flex min-w-0 items-center gap-1 @max-[44em]/frame:max-w-full @max-[44em]/frame:shrink-0", last ? "shrink" : "max-w-64 shrink-0")}>
                    {index > 0 && <Icon name="chevronRight" size={12} className="shrink-0 text-faint" />}
                    {last ? (
                      <bdi aria-current="page" className="truncate font-medium text-ink">
                        {item.name}
                      </bdi>
                    ) : item.back ? (
                      <button type="button" onClick={item.back} className="truncate text-mute hover:text-ink">
                        <bdi>{item.name}</bdi>
                      </button>
                    ) : (
                      <bdi className="truncate text-mute">{item.name}</bdi>
                    )}
                  </span>
                );
              })}
            </nav>
            <div className="flex-1" />
            <div ref={setEnd} className="flex shrink-0 items-center gap-2 @max-[44em]/frame:max-w-full @max-[44em]/frame:min-w-0 @max-[44em]/frame:shrink @max-[44em]/frame:flex-wrap" />
          </header>
          {/* The views' narrow layouts ask this box's width, in em of its text (`@max-[44em]/view`). */}
          <div className="view-scroll @container/view min-h-0 flex-1 overflow-auto @max-[44em]/frame:h-full @max-[44em]/frame:flex-none">
            {headings === 0 && <h1 className="sr-only">{items[items.length - 1].name}</h1>}
            {children}
          </div>
        </div>
      </div>
    </FrameContext.Provider>
  );
}
