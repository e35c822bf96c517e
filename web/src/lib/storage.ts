import { useCallback, useState } from "react";
import { z } from "zod";

// Only view choices are stored on the computer. A value that is missing, unreadable or foreign
// gives the default, and a failing write is ignored: storage never stops the page.

function read(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Full or refused storage only loses the choice.
  }
}

export function rememberedGet<S extends z.ZodType>(name: string, schema: S, fallback: z.output<S>): z.output<S> {
  const raw = read(`remembered:${name}`);
  if (raw === null) return fallback;
  try {
    const parsed = schema.safeParse(JSON.parse(raw));
    return parsed.success ? parsed.data : fallback;
  } catch {
    return fallback;
  }
}

export function rememberedSet(name: string, value: unknown): void {
  write(`remembered:${name}`, JSON.stringify(value));
}

/** A view choice read once from storage, written back with each change. */
export function useRemembered<S extends z.ZodType>(name: string, schema: S, fallback: z.output<S>): [z.output<S>, (next: z.output<S>) => void] {
  const [value, setValue] = useState<z.output<S>>(() => rememberedGet(name, schema, fallback));
  const change = useCallback(
    (next: z.output<S>) => {
      rememberedSet(name, next);
      setValue(next);
    },
    [name],
  );
  return [value, change];
}

export function plainGet<S extends z.ZodType>(key: string, schema: S, fallback: z.output<S>): z.output<S> {
  const raw = read(key);
  if (raw === null) return fallback;
  const parsed = schema.safeParse(raw);
  return parsed.success ? parsed.data : fallback;
}

export function plainSet(key: string, value: string | number): void {
  write(key, String(value));
}

/** A plain value that holds a whole number from `min` to `max`, written in digits. */
export function plainWhole(min: number, max = Number.MAX_SAFE_INTEGER) {
  return z.string().regex(/^\d+$/).transform(Number).pipe(z.number().int().min(min).max(max));
}
