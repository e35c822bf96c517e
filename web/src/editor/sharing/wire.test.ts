import { afterEach, describe, expect, it, vi } from "vitest";
import type { Said } from "./live";
import { theWire, Wire } from "./wire";

// A transport whose calls the test answers one by one, as the application's may come back.
function slowTransport() {
  const sent: Said[] = [];
  const answers: { resolve: () => void; reject: () => void }[] = [];
  const seen = { mostAtOnce: 0 };
  const transport = {
    say: (said: Said) => {
      sent.push(said);
      seen.mostAtOnce = Math.max(seen.mostAtOnce, answers.length + 1);
      return new Promise<void>((resolve, reject) => answers.push({ resolve, reject }));
    },
    listen: () => () => undefined,
  };
  const settle = async (how: "resolve" | "reject") => {
    answers.shift()![how]();
    await Promise.resolve();
    await Promise.resolve();
  };
  return { transport, sent, settle, seen };
}

const hearing = { heard: () => undefined, reset: () => undefined };
const update = (data: string): Said => ({ type: "update", data });

describe("the window's wire", () => {
  it("sends each message once the one before it is answered, failed or not", async () => {
    const { transport, sent, settle } = slowTransport();
    const speaker = new Wire(transport).speaker(hearing);
    speaker.say(update("a"));
    speaker.say(update("b"));
    speaker.say(update("c"));
    expect(sent).toEqual([update("a")]);
    await settle("reject");
    expect(sent).toEqual([update("a"), update("b")]);
    await settle("resolve");
    expect(sent).toEqual([update("a"), update("b"), update("c")]);
    await settle("resolve");
    speaker.say(update("d"));
    expect(sent.at(-1)).toEqual(update("d"));
  });

  it("keeps a dialog's close ahead of the reopening of the room below while the server is slow", async () => {
    const { transport, sent, settle, seen } = slowTransport();
    const wire = new Wire(transport);
    const page = wire.speaker({ heard: () => undefined, reset: () => page.say({ type: "open", item: { kind: "idea", id: "i1" } }) });
    const dialog = wire.speaker(hearing);
    dialog.say(update("skill"));
    dialog.say({ type: "close" });
    dialog.remove();
    page.say(update("page"));
    while (sent.length < 4) await settle("resolve");
    expect(sent.map((said) => said.type)).toEqual(["update", "close", "open", "update"]);
    expect(sent[3]).toEqual(update("page"));
    expect(seen.mostAtOnce).toBe(1);
  });

  describe("through the application", () => {
    afterEach(() => vi.unstubAllGlobals());

    it("says each message once the one before it is answered, without reading the answers", async () => {
      const asked: { url: string; body: unknown }[] = [];
      const answers: (() => void)[] = [];
      let read = 0;
      vi.stubGlobal("fetch", (url: string, init: RequestInit) => {
        asked.push({ url, body: JSON.parse(String(init.body)) });
        const ok = asked.length !== 2;
        const answer = { ok, status: ok ? 200 : 500, text: async () => (read++, ok ? "null" : JSON.stringify("no connection")) };
        return new Promise((resolve) => answers.push(() => resolve(answer)));
      });
      const speaker = theWire().speaker(hearing);
      for (const data of ["a", "b", "c"]) speaker.say(update(data));
      for (let i = 0; i < 3; i++) {
        await vi.waitFor(() => expect(asked).toHaveLength(i + 1));
        for (let k = 0; k < 20; k++) await Promise.resolve();
        // The next waits for this one's answer.
        expect(asked).toHaveLength(i + 1);
        answers[i]();
      }
      for (let k = 0; k < 20; k++) await Promise.resolve();
      expect(asked).toEqual(["a", "b", "c"].map((data) => ({ url: "/ipc/say", body: { said: update(data) } })));
      // Only the failed one's answer is read, to say why it failed.
      expect(read).toBe(1);
      speaker.remove();
    });

    it("posts each message on the window's channel at once, in order, with no call", async () => {
      const posted: string[] = [];
      const fetched = vi.fn();
      vi.stubGlobal("fetch", fetched);
      vi.stubGlobal("webkit", { messageHandlers: { say: { postMessage: (text: string) => posted.push(text) } } });
      const speaker = theWire().speaker(hearing);
      for (const data of ["a", "b", "c"]) speaker.say(update(data));
      // None waits for an answer: all three are out before anything else runs.
      expect(posted.map((text) => JSON.parse(text))).toEqual(["a", "b", "c"].map((data) => ({ said: update(data) })));
      for (let k = 0; k < 20; k++) await Promise.resolve();
      expect(posted).toHaveLength(3);
      expect(fetched).not.toHaveBeenCalled();
      speaker.remove();
    });
  });
});
