// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { OPENING, RoomNote, roomWait, UNAVAILABLE } from "./opening";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
const usual = roomWait.ms;
beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  roomWait.ms = 30;
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  roomWait.ms = usual;
});

const shown = () => host.textContent;
const passes = (ms: number) => act(() => new Promise((resolve) => setTimeout(resolve, ms)));

describe("the note of a text waiting on its room", () => {
  it("says it is opening, then that shared editing is away once the wait has passed, and nothing once open", async () => {
    act(() => root.render(<RoomNote waiting />));
    expect(shown()).toBe(OPENING);
    await passes(roomWait.ms * 3);
    expect(shown()).toBe(UNAVAILABLE);
    act(() => root.render(<RoomNote waiting={false} />));
    expect(shown()).toBe("");
  });

  it("starts its wait again when the room is lost after opening", async () => {
    act(() => root.render(<RoomNote waiting />));
    await passes(roomWait.ms * 3);
    act(() => root.render(<RoomNote waiting={false} />));
    act(() => root.render(<RoomNote waiting />));
    expect(shown()).toBe(OPENING);
  });
});
