// The editors alone on a page, for the browser tests: each bound to a value shown beside it, and
// that value settable from the test as an outside change.
import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../src/styles.css";
import { Toasts } from "../../src/components/feedback";
import { MarkdownEditor, TextField } from "../../src/editor";
import { contentLibrary } from "../../src/views/assets/library";

declare global {
  interface Window {
    lab?: { body: (text: string) => void; title: (text: string) => void; post: (text: string) => void };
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

function Lab() {
  const [body, setBody] = useState(params.get("body") ?? "");
  const [title, setTitle] = useState("");
  const [post, setPost] = useState("");
  window.lab = { body: setBody, title: setTitle, post: setPost };
  return (
    <main className="mx-auto flex max-w-2xl flex-col gap-4 p-8">
      <div className="rounded-md border border-hairline p-2">
        <TextField label="Title" format="line" value={title} onChange={setTitle} placeholder="Title" follows />
      </div>
      <Value name="Title value" text={title} />
      <div className="rounded-md border border-hairline p-2">
        <TextField label="Post" format="post" value={post} onChange={setPost} placeholder="What to post" follows />
      </div>
      <Value name="Post value" text={post} />
      <div className="rounded-md border border-hairline p-2">
        <MarkdownEditor label="Body" value={body} onChange={setBody} placeholder="Write, or type / for blocks" library={params.get("library") === "none" ? null : contentLibrary} />
      </div>
      <Value name="Body value" text={body} />
      <button type="button">Elsewhere</button>
      <Toasts />
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Lab />
  </StrictMode>,
);
