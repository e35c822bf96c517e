import { useEffect, useState } from "react";
import { Button } from "./buttons";
import { cx } from "./cx";

/** A whole number written in base 10, or null. */
export function readWhole(text: string): number | null {
  const trimmed = text.trim();
  return /^[+-]?\d+$/.test(trimmed) ? Number.parseInt(trimmed, 10) : null;
}

/** A decimal number of at least 0 in units of 10^-decimals (0.5 with 2 decimals is 50), or null. */
export function readScaled(text: string, decimals: number): number | null {
  if (decimals === 0) return readWhole(text);
  const trimmed = text.trim();
  if (trimmed.length === 0) return null;
  const n = Number(trimmed);
  if (!Number.isFinite(n) || n < 0) return null;
  return Math.round(n * 10 ** decimals);
}

/** The text a field starts with for a value in units of 10^-decimals. */
export function scaledText(value: number, decimals: number): string {
  return decimals === 0 ? String(value) : (value / 10 ** decimals).toFixed(decimals);
}

export type NumberInputProps = {
  label: string;
  value: string;
  onChange: (text: string) => void;
  /** Bounds and step in what is typed. */
  min: number;
  max: number;
  step?: number;
  decimal?: boolean;
  invalid?: boolean;
  className?: string;
};

/** A number field whose bounds the browser checks: a form holding one out of them does not submit. */
export function NumberInput({ label, value, onChange, min, max, step = 1, decimal = false, invalid = false, className }: NumberInputProps) {
  return (
    <input
      type="number"
      aria-label={label}
      aria-invalid={invalid || undefined}
      inputMode={decimal ? "decimal" : "numeric"}
      min={min}
      max={max}
      step={step}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      className={cx(
        "h-8 w-20 rounded-md border bg-canvas-elevated px-2 text-end text-body-md text-ink tabular-nums focus:outline-none",
        invalid ? "border-danger focus:border-danger focus:ring-1 focus:ring-danger" : "border-hairline focus:border-accent focus:ring-1 focus:ring-focus",
        className,
      )}
    />
  );
}

export type NumberFormProps = {
  label: string;
  /** The saved value, in units of 10^-decimals. */
  value: number;
  /** Bounds of what is typed (for 2 decimals, in whole units: 0.1 to 50 dollars). */
  min: number;
  max: number;
  /** 0 for whole numbers; 2 reads "0.5" as 50. */
  decimals?: number;
  prefix?: string;
  suffix?: string;
  /** Called with the new value once the form submits; the caller shows it at once and reloads. */
  save: (value: number) => unknown;
};

/** One number and its "Save": enabled when the typed value exists and differs from the saved one. */
export function NumberForm({ label, value, min, max, decimals = 0, prefix, suffix, save }: NumberFormProps) {
  const [text, setText] = useState(() => scaledText(value, decimals));
  useEffect(() => setText(scaledText(value, decimals)), [value, decimals]);
  const typed = readScaled(text, decimals);
  const changed = typed !== null && typed !== value;
  return (
    <form
      className="flex items-center gap-2"
      onSubmit={(e) => {
        e.preventDefault();
        if (changed) void save(typed);
      }}
    >
      {prefix && <span className="text-body-md text-mute">{prefix}</span>}
      <NumberInput label={label} value={text} onChange={setText} min={min} max={max} step={decimals === 0 ? 1 : 10 ** -decimals} decimal={decimals > 0} />
      {suffix && <span className="text-body-md text-mute">{suffix}</span>}
      <Button type="submit" disabled={!changed}>
        Save
      </Button>
    </form>
  );
}
