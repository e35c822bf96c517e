import type { ReactNode } from "react";
import type { Status } from "../ipc/generated";
import { Skeleton } from "./status";
import { LoadFailure } from "./feedback";
import { useWindow } from "./window";
import { ScreenHeading } from "./frame";

export function PageFrame({ eyebrow, title, children }: { eyebrow?: string; title?: string; children: ReactNode }) {
  return (
    <div className="mx-auto w-full max-w-[56rem] px-6 py-8 @max-[44em]/view:px-3">
      {eyebrow && <div className="text-body-sm font-medium tracking-wide text-mute uppercase">{eyebrow}</div>}
      {title && <ScreenHeading className="mb-6 text-heading-lg text-ink">{title}</ScreenHeading>}
      {children}
    </div>
  );
}

export function SettingsPage({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="mx-auto flex w-full max-w-[42rem] flex-col gap-12 px-6 py-8 @max-[44em]/view:px-3">
      <ScreenHeading className="text-title text-ink">{title}</ScreenHeading>
      {children}
    </div>
  );
}

export function SettingsSection({ title, help, action, children }: { title: string; help?: string; action?: ReactNode; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2" aria-label={title}>
      <div className="flex items-end gap-3 @max-[44em]/view:flex-wrap">
        <div className="min-w-0 flex-1 @max-[44em]/view:min-w-[min(100%,10rem)]">
          <h2 className="text-section font-medium text-ink">{title}</h2>
          {help && <p className="text-ui text-mute">{help}</p>}
        </div>
        {action}
      </div>
      <div className="divide-y divide-divider rounded-xl bg-raised ring-1 ring-hairline">{children}</div>
    </section>
  );
}

export function SettingsRow({ label, help, children }: { label: string; help?: ReactNode; children?: ReactNode }) {
  return (
    // Narrow, what sets the row goes below its label rather than squeeze it.
    <div className="flex min-h-[60px] items-center gap-4 px-4 py-2 @max-[44em]/view:flex-wrap @max-[44em]/view:gap-y-2">
      <div className="min-w-0 flex-1 @max-[44em]/view:min-w-[min(100%,10rem)]">
        <div className="text-body-md text-ink">{label}</div>
        {help && <div className="text-ui text-mute">{help}</div>}
      </div>
      <div className="flex shrink-0 items-center gap-2 @max-[44em]/view:max-w-full @max-[44em]/view:flex-wrap">{children}</div>
    </div>
  );
}

export function SettingsBlock({ label, help, children }: { label?: string; help?: string; children: ReactNode }) {
  return (
    <div role={label ? "group" : undefined} aria-label={label} className="flex flex-col gap-2 px-4 py-3">
      {label && <div className="text-body-md text-ink">{label}</div>}
      {help && <div className="text-ui text-mute">{help}</div>}
      {children}
    </div>
  );
}

/** Wraps a page that reads the status record: a skeleton while it loads, a failure row when it failed. */
export function WithStatus({ children }: { children: (status: Status) => ReactNode }) {
  const { status } = useWindow();
  if (status.state === "loading") return <Skeleton label="Loading settings" className="h-40" />;
  if (status.state === "failed") return <LoadFailure what="the settings" />;
  return <>{children(status.data)}</>;
}
