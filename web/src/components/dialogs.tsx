import { useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { IconButton } from "./buttons";
import { cx } from "./cx";
import { useEscapeCloses, useFocusIntoDialog, useModal } from "./focus";

const WIDTH = { large: "w-[64rem]", medium: "w-[750px]", small: "w-[480px]" } as const;

// A dialog the agent opens carries `agentLayer`, so that pressing in it leaves the agent's panel as it is.
/**
 * Whether a press went to the backdrop itself (around the dialog, not on its scroll bar): the press
 * that closes it.
 */
function onBackdrop(event: React.PointerEvent<HTMLElement>, scroller: HTMLElement | null): boolean {
  if (event.target === event.currentTarget) return true;
  if (event.target !== scroller || !scroller) return false;
  const box = scroller.getBoundingClientRect();
  const x = event.clientX - box.left;
  return x >= 0 && x < scroller.clientWidth && event.clientY - box.top < scroller.clientHeight;
}

// A dialog the agent opens carries `agentLayer`, so that pressing in it leaves the agent's panel as it is.
export function Dialog({ title, description, context, size = "small", onClose, children, agentLayer = false }: { title: string; description?: string; context?: ReactNode; size?: keyof typeof WIDTH; onClose: () => void; children: ReactNode; agentLayer?: boolean }) {
  const titleId = useId();
  const host = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  useModal(host, panel);
  useEscapeCloses(panel, onClose);
  useFocusIntoDialog(panel);
  return createPortal(
    <div
      ref={host}
      className="fixed inset-0 z-50 bg-scrim"
      onPointerDown={(event) => {
        // A press inside the docked agent panel leaves the dialog open.
        const target = event.target as HTMLElement;
        if (target.closest("[data-agent-panel], [data-agent-layer]")) return;
        if (onBackdrop(event, scroller.current)) onClose();
      }}
    >
      {/* A dialog taller than the window scrolls in it, down to its buttons; the toasts keep a
          strip of their own below it, so that none covers them. */}
      <div ref={scroller} data-dialog-scroller className="absolute inset-x-0 top-0 bottom-[var(--toasts-room,0px)] overflow-y-auto overscroll-contain">
        <div
          ref={panel}
          role="dialog"
          data-agent-layer={agentLayer || undefined}
          aria-modal="true"
          aria-labelledby={titleId}
          className={cx("mx-auto mt-[min(126px,15vh)] mb-4 max-w-[calc(100vw-32px)] rounded-xl bg-canvas-elevated p-5 shadow-2xl ring-1 ring-hairline", WIDTH[size])}
        >
          <div className="mb-3 flex items-start gap-3">
            <div className="min-w-0 flex-1">
              <h2 id={titleId} className="text-heading-md font-medium text-ink">
                {title}
              </h2>
              {description && <p className="text-ui text-mute">{description}</p>}
            </div>
            {context && <span className="rounded-full bg-hairline-soft px-2 text-body-sm">{context}</span>}
            <IconButton icon="close" label="Close" keys={["Escape"]} onClick={onClose} />
          </div>
          {children}
        </div>
      </div>
    </div>,
    document.body,
  );
}

export function ViewerDialog({ title, detail, actions, onClose, children }: { title: string; detail?: string; actions?: ReactNode; onClose: () => void; children: ReactNode }) {
  const titleId = useId();
  const host = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  useModal(host, panel);
  useEscapeCloses(panel, onClose);
  useFocusIntoDialog(panel);
  return createPortal(
    <div ref={host} className="fixed inset-0 z-50 bg-scrim" onPointerDown={(event) => event.target === event.currentTarget && onClose()}>
      <div ref={panel} role="dialog" aria-modal="true" aria-labelledby={titleId} className="absolute inset-x-6 top-6 bottom-[max(1.5rem,var(--toasts-room,0px))] flex flex-col overflow-hidden rounded-xl bg-canvas-elevated ring-1 ring-hairline">
        <div className="flex h-12 shrink-0 items-center gap-3 border-b border-hairline px-4">
          <h2 id={titleId} className="truncate text-section font-medium text-ink">
            {title}
          </h2>
          {detail && <span className="truncate text-ui text-mute">{detail}</span>}
          <span className="flex-1" />
          {actions}
          <IconButton icon="close" label="Close" keys={["Escape"]} onClick={onClose} />
        </div>
        <div className="flex min-h-0 flex-1 items-center justify-center overflow-auto">{children}</div>
      </div>
    </div>,
    document.body,
  );
}
