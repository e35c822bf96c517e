import { describe, expect, it, vi } from "vitest";
import { currentPresences, holdPresences, othersOn, presenceNames, presenceSentence, receivePresences, signedInMember, watchPresences } from "./presence";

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

describe("the held presence list", () => {
  // Views read the list through useSyncExternalStore, which draws again only for a new snapshot.
  it("is a new snapshot once the signed-in member is known, also when a list came first", async () => {
    let answerAccount: (body: unknown) => void = () => undefined;
    const answered = (body: unknown) => new Response(JSON.stringify(body), { status: 200 });
    vi.stubGlobal("fetch", (address: string) =>
      address.endsWith("/presences") ? Promise.resolve(answered([])) : new Promise<Response>((done) => (answerAccount = (body) => done(answered(body)))),
    );
    const drawn: (string | null)[] = [];
    const stop = watchPresences(() => drawn.push(signedInMember()));
    const letGo = holdPresences();
    receivePresences([{ member: "u-ada", email: "ada@example.com", item: { kind: "idea", id: "i1" } }]);
    const before = currentPresences();
    answerAccount({ state: "signed-in", user: { id: "u-ada", email: "ada@example.com", name: "Ada", pictureAt: null }, orgs: [], org: null });
    await vi.waitFor(() => expect(drawn.at(-1)).toBe("u-ada"));
    expect(currentPresences()).not.toBe(before);
    expect(currentPresences()).toEqual(before);
    letGo();
    stop();
    vi.unstubAllGlobals();
  });
});
