// @vitest-environment happy-dom
import { act } from "react";
import { expect, it } from "vitest";
import { useTestRoot } from "../lib/testing";
import { Dialog } from "./dialogs";
import { containTab } from "./focus";

const { root } = useTestRoot();

const escape = (at: Element) => act(() => void at.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true })));

// Which of the page's listeners hears a key first depends on when each was put in, which a dialog
// drawn again can change: a layer over the dialog that closes on Escape, and takes the focus with it,
// before the dialog hears the key, must still leave the dialog open.
it("closes only the layer above it on an Escape that layer heard first, and itself on the next", () => {
  const closed: string[] = [];
  const popover = document.createElement("div");
  const search = document.createElement("input");
  popover.append(search);
  let loose = () => {};
  const closesFirst = (event: KeyboardEvent) => {
    if (event.key !== "Escape" || !popover.isConnected) return;
    search.blur();
    loose();
    popover.remove();
  };
  document.addEventListener("keydown", closesFirst, true);
  try {
    act(() =>
      root().render(
        <Dialog title="New issue" onClose={() => closed.push("dialog")}>
          <input aria-label="Title" defaultValue="Tidy up" />
        </Dialog>,
      ),
    );
    const dialog = document.querySelector('[role="dialog"]')!;
    dialog.append(popover);
    loose = containTab(popover);
    search.focus();

    escape(search);
    expect(popover.isConnected).toBe(false);
    expect(closed).toEqual([]);

    const title = dialog.querySelector<HTMLInputElement>("input[aria-label='Title']")!;
    title.focus();
    escape(title);
    expect(closed).toEqual(["dialog"]);
  } finally {
    document.removeEventListener("keydown", closesFirst, true);
  }
});
