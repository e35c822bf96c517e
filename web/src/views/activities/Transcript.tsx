// How a proposal was written: each attempt's outcome, the messages the AI engine was given and what
// it did, and the schema its answer had to match. Shown only with the advanced flag.
import { useState, type ReactNode } from "react";
import { Button } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { Dialog } from "../../components/dialogs";
import { LoadFailure } from "../../components/feedback";
import { Markdown } from "../../components/Markdown";
import type { Attempt, Step, Transcript } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { JsonTree } from "../../components/JsonTree";
import { proposalsApi } from "../../api/proposals";
import { openLink } from "./ActivityView";
import { attemptFacts } from "../../domains/activities/rules";

const OUTCOME_TONE: Record<Attempt["outcome"], string> = { accepted: "text-success", refused: "text-warning", failed: "text-error" };

function Said({ who, detail, detailClass, children }: { who: string; detail?: string; detailClass?: string; children: ReactNode }) {
  return (
    <div data-said={who} className="flex flex-col gap-1 rounded-md p-2 ring-1 ring-hairline">
      <div className="text-body-sm">
        <span className="font-medium text-ink">{who}</span>
        {detail && <span className={cx("ms-1", detailClass ?? "text-mute")}>{detail}</span>}
      </div>
      {children}
    </div>
  );
}

function parsed(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

function StepView({ step }: { step: Step }) {
  if (step.kind === "text") {
    return (
      <Said who="Assistant">
        <div className="text-ui">
          <Markdown text={step.text} onLink={openLink} />
        </div>
      </Said>
    );
  }
  if (step.kind === "thinking") {
    return (
      <Said who="Assistant" detail="thinking">
        <p className="whitespace-pre-wrap text-ui text-mute italic">{step.text}</p>
      </Said>
    );
  }
  const output = step.output === null ? null : parsed(step.output);
  return (
    <Said who="Tool" detail={step.name} detailClass={step.failed ? "text-error" : undefined}>
      <JsonTree value={step.input} open={1} />
      {step.output === null ? (
        <p className="text-body-sm text-mute">No result: the attempt ended first.</p>
      ) : output?.ok ? (
        <JsonTree value={output.value} open={0} />
      ) : (
        <pre className="max-h-[15rem] overflow-auto rounded-md bg-hairline-soft p-2 font-mono text-body-sm whitespace-pre-wrap">{step.output}</pre>
      )}
    </Said>
  );
}

function AttemptView({ attempt, transcript }: { attempt: Attempt; transcript: Transcript }) {
  const facts = attemptFacts(attempt.model, attempt.end);
  return (
    <div className="flex flex-col gap-2">
      <p className="text-ui">
        <span data-outcome={attempt.outcome} className={cx("font-medium", OUTCOME_TONE[attempt.outcome])}>
          {attempt.outcome}
        </span>
        {facts.map((fact) => (
          <span key={fact} className="text-mute">
            {" · "}
            {fact}
          </span>
        ))}
      </p>
      {attempt.reason && <p className="text-ui text-error">{attempt.reason}</p>}
      <Said who="System" detail={transcript.tools.length === 0 ? "no tools" : `tools: ${transcript.tools.join(", ")}`}>
        <p className="max-h-[15rem] overflow-auto whitespace-pre-wrap text-body-sm text-body">{transcript.system}</p>
      </Said>
      <Said who="User">
        <div className="text-ui">
          <Markdown text={transcript.prompt} onLink={openLink} />
        </div>
        {transcript.images.length > 0 && (
          <div className="flex flex-wrap gap-1">
            {transcript.images.map((src) => (
              <img key={src} src={src} alt="Attached to the prompt: the post's" className="size-20 rounded object-cover" />
            ))}
          </div>
        )}
      </Said>
      {attempt.steps.map((step, i) => (
        <StepView key={i} step={step} />
      ))}
      {attempt.end &&
        (attempt.end.error !== null ? (
          <Said who="Assistant" detail="error">
            <p className="text-ui text-error">{attempt.end.error}</p>
          </Said>
        ) : (
          <Said who="Assistant" detail="answer">
            <JsonTree value={attempt.end.answer} open={2} />
          </Said>
        ))}
    </div>
  );
}

export function TranscriptView({ transcript }: { transcript: Transcript }) {
  const last = transcript.attempts.length - 1;
  return (
    <div className="flex flex-col gap-3">
      {transcript.attempts.length === 1 ? (
        <AttemptView attempt={transcript.attempts[0]} transcript={transcript} />
      ) : (
        transcript.attempts.map((attempt, i) => (
          <details key={i} data-attempt={i + 1} open={i === last} className="rounded-md p-2 ring-1 ring-hairline">
            <summary className="cursor-pointer text-ui font-medium text-ink">Attempt {i + 1}</summary>
            <div className="mt-2">
              <AttemptView attempt={attempt} transcript={transcript} />
            </div>
          </details>
        ))
      )}
      <details data-schema className="rounded-md p-2 ring-1 ring-hairline">
        <summary className="cursor-pointer text-ui font-medium text-ink">Schema</summary>
        <div className="mt-2">
          <JsonTree value={transcript.schema} open={2} />
        </div>
      </details>
    </div>
  );
}

function TranscriptDialog({ proposalId, onClose }: { proposalId: string; onClose: () => void }) {
  const [read] = useLoad(() => proposalsApi.proposalTranscript(proposalId), ["transcript", proposalId], { topics: ["proposals"] });
  return (
    <Dialog title="Transcript" size="large" description="The messages of the conversation that wrote this proposal, and the schema its answer had to match." onClose={onClose}>
      <div className="max-h-[60vh] overflow-y-auto">
        {read.state === "loading" ? (
          <div className="flex flex-col gap-2">
            <span className="sr-only">Loading the transcript</span>
            <Skeleton label="Loading the transcript" className="h-6" />
            <Skeleton className="h-6" />
            <Skeleton className="h-6" />
          </div>
        ) : read.state === "failed" ? (
          <LoadFailure what="the transcript" />
        ) : read.data === null ? (
          <p className="text-ui text-mute">No transcript yet: it is kept once the proposal is written, and was not for proposals written before.</p>
        ) : (
          <TranscriptView transcript={read.data} />
        )}
      </div>
    </Dialog>
  );
}

export function TranscriptButton({ proposalId }: { proposalId: string }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Tooltip label="Transcript" hint="What the AI engine was given and did while writing this.">
        <Button onClick={() => setOpen(true)}>Transcript</Button>
      </Tooltip>
      {open && <TranscriptDialog proposalId={proposalId} onClose={() => setOpen(false)} />}
    </>
  );
}
