// The keyboard's ways past the sidebar: a skip link as the window's first stop, and F6 / Shift+F6
// from one of the window's landmarks to the next.
import { useEffect } from "react";
import { tabStops } from "../components/focus";

const LANDMARKS = 'main, nav, aside, footer, [role="main"], [role="navigation"], [role="complementary"], [role="contentinfo"], [role="region"][aria-label]';

/** The window's outermost landmarks, in reading order; those inside another are reached through it. */
function landmarks(): HTMLElement[] {
  return [...document.querySelectorAll<HTMLElement>(LANDMARKS)].filter((el) => el.parentElement?.closest(LANDMARKS) == null && el.closest("[inert]") === null && el.checkVisibility());
}

/** Gives the focus to a landmark's first stop, or to the landmark itself when it has none. */
function enter(landmark: HTMLElement) {
  const first = tabStops(landmark)[0];
  if (first) return first.focus();
  if (!landmark.hasAttribute("tabindex")) landmark.tabIndex = -1;
  landmark.focus();
}

/** F6 goes to the next landmark, Shift+F6 to the one before, round the window. */
export function useLandmarkKeys() {
  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key !== "F6" || event.ctrlKey || event.altKey || event.metaKey) return;
      const all = landmarks();
      if (all.length === 0) return;
      event.preventDefault();
      const at = all.findIndex((el) => el.contains(document.activeElement));
      const next = event.shiftKey ? (at <= 0 ? all.length - 1 : at - 1) : (at + 1) % all.length;
      enter(all[next]);
    };
    window.addEventListener("keydown", key);
    return () => window.removeEventListener("keydown", key);
  }, []);
}

/** The first stop of the window, shown only while it holds the focus. */
export function SkipToMain() {
  return (
    <a
      href="#main"
      onClick={(event) => {
        // The page's address stays as it is: the link only moves the focus.
        event.preventDefault();
        const main = document.querySelector<HTMLElement>("main");
        if (main) enter(main);
      }}
      className="sr-only rounded-md bg-canvas-elevated text-ui font-medium text-ink shadow-lg ring-1 ring-hairline focus:not-sr-only focus:fixed focus:start-2 focus:top-2 focus:z-[60] focus:px-3 focus:py-1.5"
    >
      Skip to the main content
    </a>
  );
}
