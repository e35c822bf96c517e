// The editors as the views use them: each loads with the editor's chunk on its first use.
import { lazy, Suspense } from "react";
import { Skeleton } from "../components/status";
import type { MediaPickerProps } from "./MediaPicker";
import { RoomNote, SavedText, useOpening } from "./opening";
import type { MarkdownEditorProps, TextFieldProps } from "./types";

export type { MediaPickerProps } from "./MediaPicker";
export type { Embed, EmbedPage, MarkdownEditorProps, MediaKind, MediaLibrary, SharedBinding, TextFieldProps, TextFormat, Writer } from "./types";

const LazyMarkdownEditor = lazy(() => import("./MarkdownEditor"));
const LazyTextField = lazy(() => import("./TextField"));
const LazyMediaPicker = lazy(() => import("./MediaPicker").then((module) => ({ default: module.MediaPicker })));

export { OPENING, RoomNote, UNAVAILABLE, roomWait, useRoomWait } from "./opening";

/**
 * The page editor (`markdown-editor`): its value and what it reports are Markdown. A shared one
 * shows its value as last saved until its room first opens, and says why it waits.
 */
export function MarkdownEditor(props: MarkdownEditorProps) {
  const { first, waiting } = useOpening(props.shared);
  return (
    <>
      {first ? (
        <SavedText text={props.value} label={props.label} placeholder={props.placeholder} format="page" className={`editor-frame min-h-24 ${props.className ?? ""}`} />
      ) : (
        <Suspense fallback={<Skeleton label="Loading the editor" className="h-24" />}>
          <LazyMarkdownEditor {...props} />
        </Suspense>
      )}
      <RoomNote waiting={waiting} className="mt-1" />
    </>
  );
}

/**
 * The small editor in the `line`, `post` or `markdown` format; shared, as the page editor is while
 * its room opens. A line says nothing itself: the longer text beside it does.
 */
export function TextField(props: TextFieldProps) {
  const { first, waiting } = useOpening(props.shared);
  return (
    <>
      {first ? (
        <SavedText text={props.value} label={props.label} placeholder={props.placeholder} format={props.format} className={props.className} />
      ) : (
        <Suspense fallback={<Skeleton label="Loading the editor" className="h-8" />}>
          <LazyTextField {...props} />
        </Suspense>
      )}
      {props.format !== "line" && <RoomNote waiting={waiting} className="mt-1" />}
    </>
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
