import { useId } from "react";
import { cx } from "./cx";
import type { Option } from "./menus";

export function Switch({ label, checked, onChange, text, disabled }: { label: string; checked: boolean; onChange: (on: boolean) => void; text?: string; disabled?: boolean }) {
  const id = useId();
  return (
    <span className="inline-flex items-center gap-2">
      <button
        id={id}
        type="button"
        role="switch"
        aria-checked={checked}
        aria-label={label}
        disabled={disabled}
        onClick={() => onChange(!checked)}
        className={cx("relative h-5 w-9 shrink-0 rounded-full transition-colors disabled:opacity-50", checked ? "bg-accent" : "bg-hairline")}
      >
        <span className={cx("absolute top-0.5 size-4 rounded-full bg-white shadow transition-[inset-inline-start]", checked ? "start-[18px]" : "start-0.5")} />
      </button>
      {text && (
        <label htmlFor={id} className="text-ui text-ink">
          {text}
        </label>
      )}
    </span>
  );
}

export function ChoicePill({ label, count, active, onClick }: { label: string; count?: number | null; active: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={onClick}
      className={cx("inline-flex h-7 items-center gap-1.5 rounded-full border px-3 text-ui", active ? "border-ink bg-ink text-canvas" : "border-hairline text-ink hover:bg-hairline-soft")}
    >
      {label}
      {count !== undefined && count !== null && <span className="text-body-sm opacity-70">{count}</span>}
    </button>
  );
}

export function TabBar<V extends string>({ label, tabs, value, onChange }: { label: string; tabs: Option<V>[]; value: V; onChange: (value: V) => void }) {
  return (
    <nav aria-label={label} className="flex flex-wrap items-center gap-1">
      {tabs.map((tab) => {
        const open = tab.value === value;
        return (
          <button
            key={tab.value}
            type="button"
            aria-current={open ? "page" : undefined}
            onClick={() => onChange(tab.value)}
            className={cx("inline-flex h-7 items-center gap-1.5 rounded-full px-3 text-ui whitespace-nowrap", open ? "bg-ink text-canvas" : "text-body hover:bg-hairline-soft")}
          >
            {tab.label}
            {tab.count !== undefined && tab.count !== null && tab.count !== 0 && <span className="text-body-sm opacity-70">{tab.count}</span>}
          </button>
        );
      })}
    </nav>
  );
}
