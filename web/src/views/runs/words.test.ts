import { describe, expect, it } from "vitest";
import { runDuration } from "./words";

const MIN = 60_000;
const START = Date.UTC(2026, 2, 3, 8, 0);

describe("a run's duration", () => {
  it.each([
    [null, "running"],
    [START, "under a minute"],
    [START + 59_999, "under a minute"],
    [START + MIN, "1 min"],
    [START + 59 * MIN + 59_999, "59 min"],
    [START + 60 * MIN, "1 h"],
    [START + 135 * MIN + 30_000, "2 h 15 min"],
    [START + 25 * 60 * MIN, "25 h"],
  ])("finished at %s reads %s", (finishedAt, text) => expect(runDuration({ startedAt: START, finishedAt })).toBe(text));
});
