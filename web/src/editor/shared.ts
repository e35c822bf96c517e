// An editor bound to a shared document: its content is the fragment named by the field, and the
// shared document's undo takes the place of the editor's own. Other members' carets are drawn in it.
import type { AnyExtension } from "@tiptap/core";
import Collaboration from "@tiptap/extension-collaboration";
import { quickenedPlugins } from "./sharing/binding";
import { SharedCarets } from "./sharing/carets";
import type { SharedBinding } from "./types";

// The binding's per-change steps at the cost of the change (sharing/binding.ts).
const QuickCollaboration = Collaboration.extend({
  addProseMirrorPlugins() {
    return quickenedPlugins(this.parent?.() ?? []);
  },
});

export function sharedExtensions(binding: SharedBinding): AnyExtension[] {
  return [QuickCollaboration.configure({ document: binding.document, field: binding.field }), SharedCarets.configure({ awareness: binding.awareness })];
}

/**
 * A fragment that does not fit the schema is refused and the editor goes on alone, rather than
 * writing a broken document back into the room.
 */
export const sharedEditorOptions = {
  enableContentCheck: true,
  onContentError: ({ disableCollaboration }: { disableCollaboration: () => void }) => disableCollaboration(),
} as const;
