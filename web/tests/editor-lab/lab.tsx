// The editors alone on a page, for the browser tests: each bound to a value shown beside it, and
// that value settable from the test as an outside change.
import { StrictMode, useMemo, useState } from "react";
import * as Y from "yjs";
import { Awareness } from "y-protocols/awareness";
import { createRoot } from "react-dom/client";
import "../../src/styles.css";
import { Toasts } from "../../src/components/feedback";
import { InlineText } from "../../src/editor/InlineText";
import { MarkdownEditor, TextField, type SharedBinding } from "../../src/editor";
import { contentLibrary } from "../../src/domains/assets/library";
import { restoreNavigation } from "../../src/lib/navigation";
import { WindowContext, type WindowValues } from "../../src/components/window";
import { signedIn } from "../fixtures";

declare global {
  interface Window {
    lab?: {
      body: (text: string) => void;
      title: (text: string) => void;
      post: (text: string) => void;
      /** When the page editor reported each change, for the benchmark. */
      changes: number[];
      /** What was handed to the agent, when the page has one. */
      agent: unknown[];
      /** The names the in-place field saved. */
      saves: string[];
      /** The shared document's `page` fragment, and a change made to it by another page. */
      shared?: { text: () => string; other: () => string; remote: (words: string) => void };
    };
  }
}

const params = new URLSearchParams(location.search);

function Value({ name, text }: { name: string; text: string }) {
  return (
    <pre role="status" aria-label={name} className="text-body-sm whitespace-pre-wrap">
      {text}
    </pre>
  );
}

// A shared document as a room would give it, with another page's document to send changes from.
function useShared(): { binding: SharedBinding | null; setReady: (ready: boolean) => void } {
  const [ready, setReady] = useState(false);
  const parts = useMemo(() => {
    if (!params.has("shared")) return null;
    const document = new Y.Doc();
    const other = new Y.Doc();
    other.on("update", (update: Uint8Array, origin: unknown) => origin !== "mine" && Y.applyUpdate(document, update, "remote"));
    document.on("update", (update: Uint8Array, origin: unknown) => origin !== "remote" && Y.applyUpdate(other, update, "mine"));
    return { document, other, awareness: new Awareness(document) };
  }, []);
  if (!parts) return { binding: null, setReady };
  const changes = window.lab?.changes ?? [];
  window.lab = {
    ...(window.lab ?? { body: () => {}, title: () => {}, post: () => {}, changes, agent, saves }),
    shared: {
      text: () => parts.document.getXmlFragment("page").toString(),
      other: () => parts.other.getXmlFragment("page").toString(),
      remote: (words) => {
        const paragraph = new Y.XmlElement("paragraph");
        paragraph.insert(0, [new Y.XmlText(words)]);
        const fragment = parts.other.getXmlFragment("page");
        fragment.insert(fragment.length, [paragraph]);
      },
    },
  };
  return { binding: { document: parts.document, awareness: parts.awareness, field: "page", ready, writer: { member: "u-ada", name: "Ada", color: "#5e6ad2" } }, setReady };
}

const changes: number[] = [];
const agent: unknown[] = [];
const saves: string[] = [];

// The window's values as far as the editors use them: the agent's opener, which takes quotes.
const WINDOW: WindowValues = {
  account: signedIn(),
  reloadAccount: async () => {},
  members: [],
  status: { state: "loading" },
  reloadStatus: async () => {},
  advanced: false,
  navigation: restoreNavigation(),
  go: () => {},
  openAgent: (draft) => agent.push(draft),
  shown: null,
  takeShown: () => null,
};

function Lab() {
  const [body, setBody] = useState(params.get("body") ?? "");
  const [title, setTitle] = useState("");
  const [post, setPost] = useState("");
  const { binding, setReady } = useShared();
  const [name, setName] = useState("Ada");
  window.lab = { ...window.lab, body: setBody, title: setTitle, post: setPost, changes, agent, saves };
  const changed = (text: string) => {
    changes.push(performance.now());
    setBody(text);
  };
  return (
    <main className="mx-auto flex max-w-2xl flex-col gap-4 p-8">
      <InlineText
        label="Name"
        format="line"
        value={name}
        save={async (text) => {
          saves.push(text);
          setName(text);
          return true;
        }}
      />
      <div className="rounded-md border border-hairline p-2">
        <TextField label="Title" format="line" value={title} onChange={setTitle} placeholder="Title" follows />
      </div>
      <Value name="Title value" text={title} />
      <div className="rounded-md border border-hairline p-2">
        <TextField label="Post" format="post" value={post} onChange={setPost} placeholder="What to post" follows />
      </div>
      <Value name="Post value" text={post} />
      <TextField label="Fixed" format="line" value="fixed" onChange={() => {}} />
      <div className="rounded-md border border-hairline p-2" data-quote-title="the idea “Launch”" data-quote-kind="idea" data-quote-id="i1">
        <MarkdownEditor
          label="Body"
          value={body}
          onChange={changed}
          placeholder="Write, or type / for blocks"
          library={params.get("library") === "none" ? null : contentLibrary}
          shared={binding}
        />
      </div>
      {/* A long text is counted, not drawn, so that drawing it is not what a benchmark measures. */}
      <Value name="Body value" text={body.length > 10_000 ? `${body.length} characters` : body} />
      {binding && (
        <button type="button" onClick={() => setReady(true)}>
          Ready
        </button>
      )}
      <button type="button">Elsewhere</button>
      <Toasts />
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    {params.has("agent") ? (
      <WindowContext.Provider value={WINDOW}>
        <Lab />
      </WindowContext.Provider>
    ) : (
      <Lab />
    )}
  </StrictMode>,
);
