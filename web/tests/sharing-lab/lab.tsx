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
import { WindowContext, type WindowValues } from "../../src/shell/window";
import { restoreNavigation } from "../../src/shell/navigation";
import type { Member } from "../../src/ipc/generated";
import { signedIn } from "../fixtures";

const params = new URLSearchParams(location.search);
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
  const [body, setBody] = useState("");
  const [dialog, setDialog] = useState(false);
  const { room, ready } = useRoom({ kind: "idea", id: "i1" }, (doc) => putText(doc, "page", "page", "The saved body"), writer);
  const page = useTextPart(room, "page", "page", ready, writer);
  return (
    <main className="mx-auto flex max-w-2xl flex-col gap-4 p-8">
      <div className="rounded-md border border-hairline p-2">
        <MarkdownEditor label="Body" value={body} onChange={(text) => (page.wrote(text), setBody(text))} shared={page.shared} />
      </div>
      <pre role="status" aria-label="Body value">
        {body}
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
