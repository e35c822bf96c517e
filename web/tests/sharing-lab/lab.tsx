// Shared editing alone on a page, for the browser tests: an idea's body in the page editor bound to
// the idea's room, and a dialog with a skill's room opened on top of it, both over the real wire
// (`say` through the scripted back end, the live events delivered by the test's fake relay).
import { StrictMode, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../src/styles.css";
import "../../src/ipc/presence";
import { MarkdownEditor } from "../../src/editor";
import { putText } from "../../src/editor/sharing/fragments";
import { useRoom, useSharedPlain, useTextPart, writerOf } from "../../src/editor/sharing/hooks";
import { WindowContext, type WindowValues } from "../../src/components/window";
import { restoreNavigation } from "../../src/lib/navigation";
import type { Member } from "../../src/ipc/generated";
import { signedIn } from "../fixtures";

const params = new URLSearchParams(location.search);
// A long document for the benchmark, shared (filled by the keeper) or, with `alone`, in an editor
// without a room.
const size = Number(params.get("size") ?? 0);
const alone = params.has("alone");

declare global {
  interface Window {
    /** When each key went down and when the editor handed out its Markdown after it. */
    timings?: { keys: number[]; changes: number[] };
  }
}
const timings = { keys: [] as number[], changes: [] as number[] };
window.timings = timings;
document.addEventListener("keydown", () => timings.keys.push(performance.now()), true);

function longDocument(length: number): string {
  const blocks: string[] = [];
  for (let i = 0; blocks.join("\n\n").length < length; i++) {
    if (i % 10 === 0) blocks.push(`## Part ${i / 10 + 1}`);
    else if (i % 7 === 0) blocks.push(`- first point with **bold** words\n- second point with a [link](https://example.com/${i})\n  - nested`);
    else blocks.push(`Paragraph ${i}: some *emphasised* text, \`code\`, and enough plain words to make a line or two of prose.`);
  }
  return blocks.join("\n\n").slice(0, length);
}
const SAVED = size > 0 ? longDocument(size) : "The saved body";
const me = params.get("member") ?? "u-ada";
const member = (userId: string, name: string): Member => ({ userId, email: `${userId}@example.com`, name, pictureAt: null, role: "member", createdAt: 1 });
const MEMBERS = [member("u-ada", "Ada"), member("u-ben", "Ben")];
const standing = signedIn();
const account = { ...standing, user: { ...standing.user, id: me } };

const WINDOW: WindowValues = {
  account,
  reloadAccount: async () => {},
  members: MEMBERS,
  status: { state: "loading" },
  reloadStatus: async () => {},
  advanced: false,
  navigation: restoreNavigation(),
  go: () => {},
  openAgent: () => {},
  shown: null,
  takeShown: () => null,
};

const writer = writerOf(account, MEMBERS);

function SkillDialog() {
  const area = useRef<HTMLTextAreaElement>(null);
  const shared = useSharedPlain({ kind: "skill", id: "s1" }, "skill text", writer, area);
  return (
    <section role="dialog" aria-label="Skill" className="rounded-md border border-hairline p-2">
      <textarea ref={area} aria-label="SKILL.md" value={shared.value} readOnly={!shared.ready} onChange={(e) => shared.write(e.target.value)} />
    </section>
  );
}

function Lab() {
  const [body, setBody] = useState(alone ? SAVED : "");
  const [dialog, setDialog] = useState(false);
  const { room, ready } = useRoom(alone ? null : { kind: "idea", id: "i1" }, (doc) => putText(doc, "page", "page", SAVED), writer);
  const page = useTextPart(room, "page", "page", ready, writer);
  return (
    <main className="mx-auto flex max-w-2xl flex-col gap-4 p-8">
      <div className="rounded-md border border-hairline p-2">
        <MarkdownEditor label="Body" value={body} onChange={(text) => (timings.changes.push(performance.now()), page.wrote(text), setBody(text))} shared={page.shared} />
      </div>
      {/* A long text is counted, not drawn, so that drawing it is not what the benchmark measures. */}
      <pre role="status" aria-label="Body value">
        {body.length > 10_000 ? `${body.length} characters` : body}
      </pre>
      <button type="button" onClick={() => setDialog((open) => !open)}>
        {dialog ? "Close the skill" : "Open the skill"}
      </button>
      {dialog && <SkillDialog />}
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <WindowContext.Provider value={WINDOW}>
      <Lab />
    </WindowContext.Provider>
  </StrictMode>,
);
