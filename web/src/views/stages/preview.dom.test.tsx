// @vitest-environment happy-dom
import { act } from "react";
import type { Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StagePreview, StageRule } from "../../ipc/generated";
import { deferred, settle, useTestRoot, type Deferred } from "../../lib/testing";

const asked: { windowDays: number; answer: Deferred<StagePreview> }[] = [];
vi.mock("../../api/stages", () => ({
  stagesApi: {
    previewStageRule: (rule: StageRule) => {
      const answer = deferred<StagePreview>();
      asked.push({ windowDays: rule.warm.windowDays, answer });
      return answer.promise;
    },
  },
}));
const { PREVIEW_DELAY_MS, usePreview } = await import("./StageSettings");

const { root: rootOf } = useTestRoot();
let root: Root;
beforeEach(() => {
  root = rootOf();
  asked.length = 0;
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

const rule = (windowDays: number): StageRule => ({ warm: { windowDays, signals: 2, comments: 3 }, cold: { comments: 5, silenceDays: 45 }, inviteDays: 30 });
const counts = (warm: number): StagePreview => ({ counts: [{ stage: "warm", saved: 1, proposed: warm }] });

describe("the stage preview", () => {
  function mount() {
    const seen: { state: ReturnType<typeof usePreview> } = { state: { state: "idle" } };
    function Probe({ draft }: { draft: StageRule | null }) {
      seen.state = usePreview(draft);
      return null;
    }
    return { seen, show: (draft: StageRule | null) => act(() => root.render(<Probe draft={draft} />)) };
  }

  it("asks once typing has rested, for the last draft only", () => {
    const { seen, show } = mount();
    show(rule(4));
    act(() => void vi.advanceTimersByTime(PREVIEW_DELAY_MS - 1));
    show(rule(45));
    act(() => void vi.advanceTimersByTime(PREVIEW_DELAY_MS - 1));
    expect(asked).toEqual([]);
    expect(seen.state).toEqual({ state: "first" });
    act(() => void vi.advanceTimersByTime(1));
    expect(asked.map((a) => a.windowDays)).toEqual([45]);
  });

  it("never shows an older draft's late answer as the newer one's", async () => {
    const { seen, show } = mount();
    show(rule(40));
    act(() => void vi.advanceTimersByTime(PREVIEW_DELAY_MS));
    show(rule(50));
    act(() => void vi.advanceTimersByTime(PREVIEW_DELAY_MS));
    asked[1].answer.resolve(counts(20));
    await settle();
    expect(seen.state).toEqual({ state: "current", counts: counts(20).counts });
    asked[0].answer.resolve(counts(14));
    await settle();
    expect(seen.state).toEqual({ state: "current", counts: counts(20).counts });
    show(rule(41));
    expect(seen.state).toEqual({ state: "again", counts: counts(20).counts });
    show(null);
    expect(seen.state).toEqual({ state: "idle" });
  });
});
