import { call, callRaw } from "../ipc/call";
import {
  AddSkillBytesAnswer,
  EditSkillAnswer,
  EnableSkillAnswer,
  ImportSkillAnswer,
  PickSkillAnswer,
  ReadSkillFileAnswer,
  RemoveSkillAnswer,
  SkillAnswer,
  SkillsAnswer,
  WriteSkillAnswer,
} from "../ipc/generated";

// The org's skills on the server: listed, opened, read, switched, removed, written, edited and
// brought in. Every change announces `skills`, which tells the page to list them again.
export const skillsApi = {
  skills: () => call(SkillsAnswer, "skills"),
  skill: (name: string) => call(SkillAnswer, "skill", { name }),
  readSkillFile: (name: string, path: string) => call(ReadSkillFileAnswer, "read_skill_file", { name, path }),
  enableSkill: (name: string, enabled: boolean) => call(EnableSkillAnswer, "enable_skill", { name, enabled }),
  removeSkill: (name: string) => call(RemoveSkillAnswer, "remove_skill", { name }),
  writeSkill: (text: string) => call(WriteSkillAnswer, "write_skill", { text }),
  editSkill: (name: string, text: string) => call(EditSkillAnswer, "edit_skill", { name, text }),
  importSkill: (address: string) => call(ImportSkillAnswer, "import_skill", { address }),
  // One call per file: a dropped file or one chosen in the page's own picker.
  addSkillFile: (file: File) =>
    callRaw(AddSkillBytesAnswer, "add_skill_bytes", file, { name: file.name, mime: file.type }),
  pickSkill: () => call(PickSkillAnswer, "pick_skill"),
};
