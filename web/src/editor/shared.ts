// An editor bound to a shared document: its content is the fragment named by the field, and the
// shared document's undo takes the place of the editor's own. Other members' carets are drawn in it.
import type { AnyExtension, Editor } from "@tiptap/core";
import Collaboration, { type CollaborationOptions } from "@tiptap/extension-collaboration";
import { error } from "../ipc/toasts";
import { quickenedPlugins } from "./sharing/binding";
import { contentBroken } from "./sharing/repair";
import { SharedCarets } from "./sharing/carets";
import type { SharedBinding } from "./types";

/** What a member is told when something of theirs could not be kept beside another member's change. */
export const NOT_KEPT = "Some of what you wrote could not be kept beside another member's change at the same moment.";

// The binding's per-change steps at the cost of the change (sharing/binding.ts), and sharing kept
// through shared content that does not fit (sharing/repair.ts).
const QuickCollaboration = Collaboration.extend<CollaborationOptions & { tell: () => void }>({
  addOptions() {
    return { ...this.parent!(), tell: () => error(NOT_KEPT) };
  },
  addProseMirrorPlugins() {
    return quickenedPlugins(this.parent?.() ?? [], () => this.options.tell());
  },
});

/** The extensions of an editor bound to a shared document; `tell` overrides how a member is told. */
export function sharedExtensions(binding: SharedBinding, tell?: () => void): AnyExtension[] {
  return [QuickCollaboration.configure({ document: binding.document, field: binding.field, ...(tell ? { tell } : {}) }), SharedCarets.configure({ awareness: binding.awareness })];
}

/**
 * Shared content that does not fit the schema (concurrent changes can leave such a shape) is made
 * to fit by the binding, which goes on sharing: nothing here ends it.
 */
export const sharedEditorOptions = {
  enableContentCheck: true,
  onContentError: ({ editor }: { editor: Editor }) => {
    // The check that found it has stopped the editor hearing shared changes until told otherwise.
    const storage = editor.storage as unknown as { collaboration?: { isDisabled: boolean } };
    if (storage.collaboration) storage.collaboration.isDisabled = false;
    contentBroken(editor.state);
  },
} as const;
