// The editors as the views use them: each loads with the editor's chunk on its first use.
import { lazy, Suspense } from "react";
import { Skeleton } from "../components/basics";
import type { MediaPickerProps } from "./MediaPicker";
import type { MarkdownEditorProps, TextFieldProps } from "./types";

export type { MediaPickerProps } from "./MediaPicker";
export type { Embed, EmbedPage, MarkdownEditorProps, MediaKind, MediaLibrary, SharedBinding, TextFieldProps, TextFormat, Writer } from "./types";

const LazyMarkdownEditor = lazy(() => import("./MarkdownEditor"));
const LazyTextField = lazy(() => import("./TextField"));
const LazyMediaPicker = lazy(() => import("./MediaPicker").then((module) => ({ default: module.MediaPicker })));

/** The page editor (`markdown-editor`): its value and what it reports are Markdown. */
export function MarkdownEditor(props: MarkdownEditorProps) {
  return (
    <Suspense fallback={<Skeleton label="Loading the editor" className="h-24" />}>
      <LazyMarkdownEditor {...props} />
    </Suspense>
  );
}

/** The small editor in the `line`, `post` or `markdown` format. */
export function TextField(props: TextFieldProps) {
  return (
    <Suspense fallback={<Skeleton label="Loading the editor" className="h-8" />}>
      <LazyTextField {...props} />
    </Suspense>
  );
}

/** The library's picker under an anchor, for a view's own "Add files". */
export function MediaPicker(props: MediaPickerProps) {
  return (
    <Suspense fallback={null}>
      <LazyMediaPicker {...props} />
    </Suspense>
  );
}
