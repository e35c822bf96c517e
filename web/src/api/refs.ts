import { call, callRaw } from "../ipc/call";
import {
  AddFileRefAnswer,
  AddRefsAnswer,
  ReadRefAnswer,
  type RefChange,
  type RefFilter,
  RefsAnswer,
  type RefsToAdd,
  RemoveRefAnswer,
  SetRefNoteAnswer,
  TagRefAnswer,
  UpdateRefAnswer,
} from "../ipc/generated";

// The org's refs: listed 50 a page, saved (links are fetched and read by the app), read part by part,
// changed and removed. Every change announces `refs`, which tells the page to list them again.
export const refsApi = {
  refs: (filter: RefFilter, from: string | null) => call(RefsAnswer, "refs", { filter, from }),
  addRefs: (refs: RefsToAdd) => call(AddRefsAnswer, "add_refs", { refs }),
  // A dropped file or one chosen in the page's own picker, kept in the library and saved as a ref.
  // Sent on to the library as its parts arrive.
  addFileRef: (file: File) => callRaw(AddFileRefAnswer, "add_file_ref", file, { name: file.name, mime: file.type }, { alongside: true }),
  readRef: (id: string, from: number) => call(ReadRefAnswer, "read_ref", { id, from }),
  tagRef: (id: string, tagIds: string[]) => call(TagRefAnswer, "tag_ref", { id, tagIds }),
  setRefNote: (id: string, note: string | null) => call(SetRefNoteAnswer, "set_ref_note", { id, note }),
  updateRef: (id: string, change: RefChange) => call(UpdateRefAnswer, "update_ref", { id, change }),
  removeRef: (id: string) => call(RemoveRefAnswer, "remove_ref", { id }),
};
