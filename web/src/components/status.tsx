import type { ReactNode } from "react";
import { cx } from "./cx";
import { Icon } from "./icons";

export function Spinner({ label = "Working" }: { label?: string }) {
  return (
    <span role="status" aria-label={label} className="inline-block size-3.5 animate-spin rounded-full border-2 border-current border-t-transparent motion-reduce:animate-none" />
  );
}

export function Skeleton({ label = "Loading", className }: { label?: string; className?: string }) {
  return (
    <div role="status" aria-label={label} data-loading className={cx("animate-pulse rounded-lg bg-hairline-soft motion-reduce:animate-none", className)}>
      <span className="sr-only">{label}</span>
    </div>
  );
}

export function Callout({ tone = "info", title, children, action }: { tone?: "info" | "warning"; title: string; children?: ReactNode; action?: ReactNode }) {
  return (
    <div role={tone === "warning" ? "alert" : "status"} className="flex items-start gap-3 rounded-lg bg-raised p-3 ring-1 ring-hairline">
      <span className={tone === "warning" ? "text-warning" : "text-accent"}>
        <Icon name={tone === "warning" ? "alert" : "info"} />
      </span>
      <div className="min-w-0 flex-1">
        <div className="text-ui font-medium text-ink">{title}</div>
        {children && <div className="text-ui text-mute">{children}</div>}
      </div>
      {action && <div className="shrink-0">{action}</div>}
    </div>
  );
}
