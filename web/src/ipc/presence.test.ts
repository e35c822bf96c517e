import { describe, expect, it } from "vitest";
import { currentPresences, othersOn, presenceNames, presenceSentence, receivePresences } from "./presence";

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

describe("who else has an item open", () => {
  const idea = { kind: "idea", id: "i1" };
  const at = (member: string, item = idea) => ({ member, email: `${member}@example.com`, item });
  it("leaves out the signed-in member and other items, each member once, in the list's order", () => {
    const list = [at("u-cy"), at("u-me"), at("u-ann", { kind: "idea", id: "i2" }), at("u-ben"), at("u-cy"), at("u-ann", { kind: "issue", id: "i1" })];
    expect(othersOn(list, idea, "u-me")).toEqual(["u-cy", "u-ben"]);
  });

  const members = [
    { userId: "u-ann", name: "Ann" },
    { userId: "u-ben", name: "Ben" },
    { userId: "u-cy", name: "Cy" },
    { userId: "u-dee", name: "Dee" },
    { userId: "u-eve", name: "Eve" },
  ];
  it.each([
    [["u-ann"], "Ann has it open"],
    [["u-ann", "u-ben"], "Ann and Ben have it open"],
    [["u-ann", "u-ben", "u-cy"], "Ann, Ben and Cy have it open"],
    [["u-ann", "u-ben", "u-cy", "u-dee", "u-eve"], "Ann, Ben, Cy and 2 more have it open"],
    [["u-gone", "u-ann"], "someone and Ann have it open"],
  ])("%j: %s", (ids, sentence) => {
    expect(presenceSentence(presenceNames(ids, members))).toBe(sentence);
  });
});
