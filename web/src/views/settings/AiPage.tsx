import { KnowledgeSettings } from "./KnowledgeSettings";
import { AiWritingSettings } from "./AiWritingSettings";

export default function AiPage() {
  return (
    <>
      <AiWritingSettings />
      <KnowledgeSettings />
    </>
  );
}
