// @vitest-environment happy-dom
import { act, type ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { useTestRoot } from "../../lib/testing";
import { PRIORITIES, PRIORITY_WORDS, STATUSES, STATUS_WORDS } from "../../domains/issues/rules";
import type { Member } from "../../ipc/generated";
import { AssigneePicker, PriorityPicker, StatusPicker } from "./pickers";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { root, host } = useTestRoot();

const member = (userId: string, name: string): Member => ({ userId, name, email: `${userId}@example.com`, pictureAt: null }) as Member;
const MEMBERS = [member("u-grace", "Grace Hopper"), member("u-ada", "Ada Lovelace")];
const none = () => {};

/**
 * Draws `picker` and answers its trigger's name and every attribute set on what it drew once it was in
 * the page: a long list's row is made in one go, not made and then written to again.
 */
function drawn(picker: ReactNode): { name: string | null; setAfter: string[] } {
  const setAfter: string[] = [];
  const watch = new MutationObserver((records) => {
    for (const record of records) if (record.type === "attributes") setAfter.push(record.attributeName ?? "");
  });
  watch.observe(host(), { subtree: true, childList: true, attributes: true });
  act(() => root().render(picker));
  setAfter.push(...watch.takeRecords().flatMap((record) => (record.type === "attributes" ? [record.attributeName ?? ""] : [])));
  watch.disconnect();
  return { name: host().querySelector("button")?.getAttribute("aria-label") ?? null, setAfter };
}

describe("a row's bare pickers", () => {
  it("are named by the value they show as they are made, with nothing set on them afterwards", () => {
    const cases: [string, ReactNode, string][] = [
      ...STATUSES.map((status): [string, ReactNode, string] => [status, <StatusPicker key={status} look="bare" value={status} onChange={none} />, `${STATUS_WORDS[status]}, Status`]),
      ...PRIORITIES.map((priority): [string, ReactNode, string] => [priority, <PriorityPicker key={priority} look="bare" value={priority} onChange={none} />, `${PRIORITY_WORDS[priority]}, Priority`]),
      ["an assignee", <AssigneePicker key="grace" look="bare" value="u-grace" members={MEMBERS} self="u-ada" onChange={none} />, "Grace Hopper, Assignee"],
      ["no assignee", <AssigneePicker key="nobody" look="bare" value={null} members={MEMBERS} self="u-ada" onChange={none} />, "Assignee"],
      ["an assignee the list does not know", <AssigneePicker key="gone" look="bare" value="u-gone" members={MEMBERS} self="u-ada" onChange={none} />, "Assignee"],
    ];
    for (const [what, picker, name] of cases) {
      act(() => root().render(null));
      expect(drawn(picker), what).toEqual({ name, setAfter: [] });
    }
  });

  it("offer the members in the same order however many rows share their list", () => {
    for (const self of ["u-ada", "u-grace", null]) {
      act(() => root().render(null));
      act(() =>
        root().render(
          <>
            <AssigneePicker look="bare" value={null} members={MEMBERS} self={self} onChange={none} />
            <AssigneePicker look="bare" value={null} members={MEMBERS} self={self === "u-ada" ? "u-grace" : "u-ada"} onChange={none} />
          </>,
        ),
      );
      act(() => host().querySelector("button")!.click());
      const offered = [...host().querySelectorAll('[role="menuitemradio"]')].map((item) => item.textContent);
      const first = self === null ? ["Ada Lovelace", "Grace Hopper"] : self === "u-ada" ? ["Ada Lovelace", "Grace Hopper"] : ["Grace Hopper", "Ada Lovelace"];
      expect(offered, String(self)).toEqual(["No assignee", ...first]);
    }
  });
});
