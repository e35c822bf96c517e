// An editor bound to a shared document: its content is the fragment named by the field, and the
// shared document's undo takes the place of the editor's own.
import type { AnyExtension } from "@tiptap/core";
import Collaboration from "@tiptap/extension-collaboration";
import type { SharedBinding } from "./types";

export function sharedExtensions(binding: SharedBinding): AnyExtension[] {
  return [Collaboration.configure({ document: binding.document, field: binding.field })];
}
