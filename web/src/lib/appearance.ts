import { z } from "zod";
import { plainGet, plainWhole } from "./storage";

export const Theme = z.enum(["system", "light", "dark"]);
export type Theme = z.output<typeof Theme>;

export const readTheme = (): Theme => plainGet("theme", Theme, "system");
export const readTextSize = (): number => plainGet("text-size", plainWhole(12, 24), 14);
export const readCodeSize = (): number => plainGet("code-size", plainWhole(10, 24), 12);

let stopFollowing: (() => void) | null = null;

/** Sets the root's theme; `system` follows the system's preference live. */
export function applyTheme(theme: Theme): void {
  stopFollowing?.();
  stopFollowing = null;
  const root = document.documentElement;
  if (theme !== "system") {
    root.dataset.theme = theme;
    return;
  }
  const query = window.matchMedia("(prefers-color-scheme: dark)");
  const follow = () => {
    root.dataset.theme = query.matches ? "dark" : "light";
  };
  follow();
  query.addEventListener("change", follow);
  stopFollowing = () => query.removeEventListener("change", follow);
}

export function applyTextSize(px: number): void {
  document.documentElement.style.setProperty("--text-scale", String(px / 14));
}

export function applyCodeSize(px: number): void {
  document.documentElement.style.setProperty("--code-size", `${px}px`);
}

/** Dropped files go only to drop zones; anywhere else the window refuses them. */
export function refuseStrayDrops(): void {
  for (const type of ["dragover", "drop"] as const) {
    window.addEventListener(type, (event) => {
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = "none";
    });
  }
}
