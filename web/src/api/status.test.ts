import { describe, expect, it } from "vitest";
import { Status } from "./status";
import { sampleStatus } from "../../tests/fixtures";

describe("the status schema", () => {
  it("reads the status record and refuses one with a member it does not know", () => {
    expect(Status.safeParse(sampleStatus()).success).toBe(true);
    expect(Status.safeParse({ ...sampleStatus(), surprise: true }).success).toBe(false);
    expect(Status.safeParse({ ...sampleStatus(), toReview: { ...sampleStatus().toReview, later: 1 } }).success).toBe(false);
  });
});
