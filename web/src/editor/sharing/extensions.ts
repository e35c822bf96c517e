import Collaboration from "@tiptap/extension-collaboration";
import type { SharedBinding } from "./hooks";
import { SharedCarets } from "./carets";

// What an editor adds to edit one field of a room: the binding to the field's fragment (which
// brings its own undo, so the editor's history goes) and the other members' carets.

export function sharedExtensions(shared: SharedBinding) {
  return [Collaboration.configure({ document: shared.document, field: shared.field }), SharedCarets.configure({ awareness: shared.awareness })];
}

/**
 * Editor options for a shared field: a fragment that does not fit the schema is refused and the
 * editor goes on alone rather than writing a broken document back into the room.
 */
export const sharedEditorOptions = {
  enableContentCheck: true,
  onContentError: ({ disableCollaboration }: { disableCollaboration: () => void }) => disableCollaboration(),
} as const;
