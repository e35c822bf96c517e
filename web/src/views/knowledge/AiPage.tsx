import { KnowledgeSettings } from "./KnowledgeSettings";

// Settings › AI. The AI writing, importance and tags sections come before these two.
export default function AiPage() {
  return <KnowledgeSettings />;
}
