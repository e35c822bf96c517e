// What the editors are given by the views that use them. Kept apart from the editors themselves,
// which load lazily, so that a view can name these types without loading the editor.
import type * as Y from "yjs";
import type { Awareness } from "y-protocols/awareness";

/** The three kinds of text the text field holds. */
export type TextFormat = "line" | "post" | "markdown";

/** Who types through a shared binding, as other members' pages show their caret. */
export type Writer = { member: string; name: string; color: string };

/** An editor bound to a field of a shared document: its content comes from the fragment named `field`. */
export type SharedBinding = {
  document: Y.Doc;
  awareness: Awareness;
  field: string;
  ready: boolean;
  writer: Writer;
};

export type MediaKind = "image" | "video" | "file";

/** A library item as the editor shows and inserts it. */
export type Embed = { id: string; kind: MediaKind; name: string; mime: string; bytes: number; alt: string | null; url: string };

/** A page of the library as the media picker browses it. */
export type EmbedPage = { items: Embed[]; next: string | null };

/** The media library as the page editor and the media picker reach it. */
export type MediaLibrary = {
  /** The asset of that id, or null when it is gone. */
  find: (id: string) => Promise<Embed | null>;
  add: (file: File) => Promise<Embed>;
  /** The system's file dialog; images and videos only when `media` is true. */
  pick: (media: boolean) => Promise<Embed[]>;
  browse: (kind: MediaKind | null, search: string, from: string | null) => Promise<EmbedPage>;
  /** Calls `refetch` whenever the library changes; answers the function that stops it. */
  onChange: (refetch: () => void) => () => void;
  report: (sentence: string) => void;
};

export type MarkdownEditorProps = {
  value: string;
  label: string;
  placeholder?: string;
  library?: MediaLibrary | null;
  shared?: SharedBinding | null;
  className?: string;
} & (
  | { onChange: (markdown: string) => void; onEdit?: never }
  // Told of each change with a way to read its Markdown, read once where it is needed (a save): a
  // long document's Markdown written after every key would cost each key as much as the document.
  | { onEdit: (read: () => string) => void; onChange?: never }
);

export type TextFieldProps = {
  value: string;
  onChange: (value: string) => void;
  label: string;
  placeholder?: string;
  format: TextFormat;
  onSubmit?: () => void;
  onCancel?: () => void;
  onFocus?: () => void;
  onBlur?: () => void;
  focusOnMount?: boolean;
  shared?: SharedBinding | null;
  /** Merge outside changes in place while the field has the focus (not for `markdown`). */
  follows?: boolean;
  className?: string;
};
