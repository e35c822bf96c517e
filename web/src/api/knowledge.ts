import { call } from "../ipc/call";
import {
  AddLinkAnswer,
  ChooseKnowledgeFilesAnswer,
  ChooseKnowledgeFolderAnswer,
  KnowledgeAnswer,
  type KnowledgeView,
  RefreshLinkAnswer,
  RemoveKnowledgeFileAnswer,
  RemoveKnowledgeFolderAnswer,
  RemoveLinkAnswer,
  SetInstructionsAnswer,
} from "../ipc/generated";

export type Knowledge = KnowledgeView;

// The member's knowledge: instructions, own folders, uploaded files and saved links. A change
// announces `knowledge` (the instructions `settings`), and the page reads the view again.
export const knowledgeApi = {
  knowledge: () => call(KnowledgeAnswer, "knowledge"),
  setInstructions: (text: string) => call(SetInstructionsAnswer, "set_instructions", { text }),
  chooseKnowledgeFiles: () => call(ChooseKnowledgeFilesAnswer, "choose_knowledge_files"),
  removeKnowledgeFile: (name: string) => call(RemoveKnowledgeFileAnswer, "remove_knowledge_file", { name }),
  addLink: (url: string) => call(AddLinkAnswer, "add_link", { url }),
  refreshLink: (id: string) => call(RefreshLinkAnswer, "refresh_link", { id }),
  removeLink: (id: string) => call(RemoveLinkAnswer, "remove_link", { id }),
  chooseKnowledgeFolder: () => call(ChooseKnowledgeFolderAnswer, "choose_knowledge_folder"),
  removeKnowledgeFolder: (path: string) => call(RemoveKnowledgeFolderAnswer, "remove_knowledge_folder", { path }),
};
