import { z } from "zod";
import { callUnlisted } from "../../ipc/call";

// The knowledge folder, files and links. No domain serves `knowledge` yet, so its schema is written
// here by hand; it stands until its back end lands and the generated records replace it.

const Link = z.strictObject({
  id: z.string().min(1),
  url: z.string(),
  title: z.string().nullable(),
  file: z.string().nullable(),
  fetchedAt: z.int().nullable(),
  createdAt: z.int(),
});

export const Knowledge = z.strictObject({
  instructions: z.string(),
  folders: z.array(z.strictObject({ path: z.string(), found: z.boolean(), files: z.int().min(0) })),
  files: z.array(z.strictObject({ name: z.string(), size: z.int().min(0) })),
  links: z.array(Link),
});
export type Knowledge = z.output<typeof Knowledge>;

export const knowledgeApi = {
  knowledge: () => callUnlisted(Knowledge, "knowledge"),
};
