import { describe, expect, it } from "vitest";
import { currentPresences, receivePresences } from "./presence";

describe("the presence list", () => {
  it("is replaced whole by each list and left alone by a payload that does not match", () => {
    const ada = { member: "u-ada", email: "ada@example.com", item: { kind: "idea", id: "i1" } };
    receivePresences([ada, { ...ada, member: "u-ben", email: "ben@example.com" }]);
    expect(currentPresences()).toHaveLength(2);
    receivePresences([{ ...ada, extra: true }]);
    receivePresences("nobody");
    expect(currentPresences()).toHaveLength(2);
    receivePresences([]);
    expect(currentPresences()).toEqual([]);
  });
});
