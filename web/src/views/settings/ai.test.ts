import { describe, expect, it } from "vitest";
import type { ImportanceLevels } from "../../ipc/generated";
import { sameLevels } from "./ai";

const saved: ImportanceLevels = { high: "Funding news", medium: null, low: "Job posts" };

describe("whether importance edits differ from the saved levels", () => {
  it.each<[string, ImportanceLevels, boolean]>([
    ["trailing spaces only", { high: "Funding news  ", medium: null, low: " Job posts" }, true],
    ["null read as empty", { high: "Funding news", medium: "   ", low: "Job posts" }, true],
    ["a changed word", { high: "Funding rounds", medium: null, low: "Job posts" }, false],
    ["a text where there was none", { high: "Funding news", medium: "Talks", low: "Job posts" }, false],
  ])("%s", (_, edited, same) => {
    expect(sameLevels(edited, saved)).toBe(same);
  });
});
