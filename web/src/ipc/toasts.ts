import { useSyncExternalStore } from "react";
import { sentenceOf } from "./call";

export type Toast = {
  id: number;
  message: string;
  key: string;
  tone: "error" | "done";
  /** How many times this key was shown in a row. */
  count: number;
};

const LIFETIME_MS = 6000;

let toasts: Toast[] = [];
let nextId = 1;
const timers = new Map<number, ReturnType<typeof setTimeout>>();
const watchers = new Set<() => void>();

function publish(next: Toast[]): void {
  toasts = next;
  for (const watcher of watchers) watcher();
}

export function dismiss(id: number): void {
  clearTimeout(timers.get(id));
  timers.delete(id);
  publish(toasts.filter((toast) => toast.id !== id));
}

function show(message: string, key: string, tone: Toast["tone"]): void {
  const same = toasts.find((toast) => toast.key === key);
  if (same) {
    clearTimeout(timers.get(same.id));
    timers.delete(same.id);
  }
  const toast: Toast = { id: nextId++, message, key, tone, count: same ? same.count + 1 : 1 };
  publish([...toasts.filter((t) => t !== same), toast]);
  timers.set(toast.id, setTimeout(() => dismiss(toast.id), LIFETIME_MS));
}

export function error(message: string, key: string = message): void {
  show(message, key, "error");
}

export function done(message: string): void {
  show(message, message, "done");
}

/** The key under which a failure is shown: connection trouble counts up in one toast. */
export function reportKey(sentence: string): string {
  const lower = sentence.toLowerCase();
  return lower.includes("couldn't reach its server") || lower.includes("answer was cut short")
    ? "connection"
    : sentence;
}

/** Shows a command's failure unchanged. */
export function report(sentence: string): void {
  error(sentence, reportKey(sentence));
}

/** Runs a change; a failure is reported and answers false. */
export async function run(action: Promise<unknown> | (() => Promise<unknown> | unknown)): Promise<boolean> {
  try {
    await (typeof action === "function" ? action() : action);
    return true;
  } catch (failure) {
    report(sentenceOf(failure));
    return false;
  }
}

/** Splits a toast's message at its first ": " into a title and an optional detail. */
export function splitMessage(message: string): { title: string; detail: string | null } {
  const at = message.indexOf(": ");
  const head = at < 0 ? message : message.slice(0, at);
  const tail = at < 0 ? "" : message.slice(at + 2).trim();
  const title = head.length > 0 ? head[0].toUpperCase() + head.slice(1) : head;
  return { title, detail: tail.length > 0 ? tail : null };
}

export function useToasts(): Toast[] {
  return useSyncExternalStore(
    (watcher) => {
      watchers.add(watcher);
      return () => watchers.delete(watcher);
    },
    () => toasts,
  );
}

/** The toasts shown now, newest last. */
export function currentToasts(): readonly Toast[] {
  return toasts;
}
