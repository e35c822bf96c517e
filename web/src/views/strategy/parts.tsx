import type { ReactNode } from "react";
import type { Aim, Emoji, Example, Format, Pillar, Spelling, Style, StyleLinks, Voice } from "../../ipc/generated";
import { ChoiceItem, ItemList, ManyChoice, NumberItem, TextItem, WordList, type Choice } from "./fields";
import { newExample, newPillar, TONE_SCALES, toneLabel, toneSteps } from "./rules";

// The parts both strategies have (pillars, voice, words and form, examples), and the frame of a
// section.

export function Section({ title, help, children }: { title: string; help: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="drawn-near flex flex-col gap-4 border-t border-divider pt-6">
      <div className="flex flex-col gap-0.5">
        <h2 className="text-section font-medium text-ink">{title}</h2>
        <p className="text-ui text-mute">{help}</p>
      </div>
      {children}
    </section>
  );
}

/** An item's description after "Remove ": its kind and what it says, or its place while blank. */
export function described(kind: string, said: string | null | undefined, at: number): string {
  const text = said?.trim() ?? "";
  return text.length > 0 ? `${kind} “${text}”` : `${kind} ${at + 1}`;
}

export const PURPOSES: Choice<NonNullable<Pillar["goal"]>>[] = [
  { value: "awareness", label: "Awareness" },
  { value: "trust", label: "Trust" },
  { value: "demand", label: "Demand" },
  { value: "hiring", label: "Hiring" },
  { value: "community", label: "Community" },
];

export const FORMATS: Choice<Format>[] = [
  { value: "text", label: "Text" },
  { value: "image", label: "Image" },
  { value: "video", label: "Video" },
  { value: "document", label: "Document" },
];

export const AIMS: Choice<Aim>[] = [
  { value: "thought-leadership", label: "To be known for what I know" },
  { value: "hiring", label: "To hire" },
  { value: "sales", label: "To sell" },
  { value: "community", label: "Community" },
];

const EMOJI: Choice<Emoji>[] = [
  { value: "never", label: "None" },
  { value: "mirror", label: "Only if what it answers has some" },
  { value: "sparing", label: "At most 2" },
  { value: "free", label: "As fits" },
];

const LINKS: Choice<StyleLinks>[] = [
  { value: "in-post", label: "In the post" },
  { value: "first-comment", label: "In the first comment" },
  { value: "never", label: "Never" },
];

const MENTIONS: Choice<"allowed" | "never">[] = [
  { value: "allowed", label: "Allowed" },
  { value: "never", label: "Never" },
];

const SPELLING: Choice<Spelling>[] = [
  { value: "us", label: "US (organize)" },
  { value: "uk", label: "UK (organise)" },
];

const VERDICTS: Choice<Example["verdict"]>[] = [
  { value: "good", label: "Done right" },
  { value: "bad", label: "Done wrong" },
];

export function PillarList({ pillars, max, audiences, onChange }: { pillars: readonly Pillar[]; max: number; audiences: readonly { id: string; name: string }[] | null; onChange: (pillars: Pillar[]) => void }) {
  return (
    <ItemList label="Pillars" items={pillars} max={max} deps={audiences} add="Add a pillar" make={newPillar} describe={(p, at) => described("the pillar", p.name, at)} onChange={onChange}>
      {(pillar, set) => (
        <>
          <TextItem label="Its name" value={pillar.name} required onChange={(name) => set({ ...pillar, name: name ?? "" })} />
          <TextItem label="What it is about" lines value={pillar.about} onChange={(about) => set({ ...pillar, about })} />
          {audiences && audiences.length > 0 && (
            <ManyChoice
              label="For"
              options={audiences.map((a, at) => ({ value: a.id, label: a.name.trim() || `Audience ${at + 1}` }))}
              value={pillar.audienceIds}
              onChange={(audienceIds) => set({ ...pillar, audienceIds })}
            />
          )}
          <ChoiceItem label="Purpose" options={PURPOSES} value={pillar.goal} onChange={(goal) => set({ ...pillar, goal })} />
          <NumberItem label="Share of posts" unit="% of posts" min={0} max={100} value={pillar.share} onChange={(share) => set({ ...pillar, share })} />
          <WordList label="Topics" placeholder="Add a topic…" words={pillar.topics} onChange={(topics) => set({ ...pillar, topics })} />
          <ManyChoice label="Formats" options={FORMATS} value={pillar.formats} onChange={(formats) => set({ ...pillar, formats })} />
        </>
      )}
    </ItemList>
  );
}

export function VoiceParts({ voice, traits, onChange }: { voice: Voice; traits: number; onChange: (voice: Voice) => void }) {
  return (
    <>
      <ItemList
        label="Traits"
        help="What it is, and is not, each shown on a real sentence."
        items={voice.traits}
        max={traits}
        add="Add a trait"
        make={() => ({ is: "", isNot: null, example: null })}
        describe={(t, at) => described("the trait", t.is, at)}
        onChange={(list) => onChange({ ...voice, traits: list })}
      >
        {(trait, set) => (
          <>
            <TextItem label="What it is" value={trait.is} required onChange={(is) => set({ ...trait, is: is ?? "" })} />
            <TextItem label="What it is not" value={trait.isNot} onChange={(isNot) => set({ ...trait, isNot })} />
            <TextItem label="An example" lines value={trait.example} onChange={(example) => set({ ...trait, example })} />
          </>
        )}
      </ItemList>
      <div role="group" aria-label="Tone" className="flex flex-col gap-3">
        <div className="flex flex-col">
          <span className="text-ui font-medium text-ink">Tone</span>
          <span className="text-ui text-mute">Each scale from one end to the other; unset, it is left to the writer.</span>
        </div>
        {TONE_SCALES.map(({ key, first, second }) => (
          <ChoiceItem
            key={key}
            label={toneLabel(first, second)}
            options={toneSteps(first, second).map((step) => ({ value: String(step.value), label: step.label }))}
            value={voice.tone[key] === null ? null : String(voice.tone[key])}
            onChange={(chosen) => onChange({ ...voice, tone: { ...voice.tone, [key]: chosen === null ? null : Number(chosen) } })}
          />
        ))}
      </div>
      <ItemList
        label="Situations"
        help="How the tone shifts: on an outage, a launch, hard news."
        items={voice.situations}
        max={6}
        add="Add a situation"
        make={() => ({ when: "", how: "" })}
        describe={(s, at) => described("the situation", s.when, at)}
        onChange={(list) => onChange({ ...voice, situations: list })}
      >
        {(situation, set) => (
          <>
            <TextItem label="When" value={situation.when} required onChange={(when) => set({ ...situation, when: when ?? "" })} />
            <TextItem label="How the tone shifts" lines value={situation.how} required onChange={(how) => set({ ...situation, how: how ?? "" })} />
          </>
        )}
      </ItemList>
    </>
  );
}

export function StyleParts({ style, onChange }: { style: Style; onChange: (style: Style) => void }) {
  const mentions = style.mentions === null ? null : style.mentions ? "allowed" : "never";
  return (
    <>
      <ItemList
        label="Languages"
        help="Each by its code (en, ar, ar-eg), with how to write it."
        items={style.languages}
        max={5}
        add="Add a language"
        make={() => ({ code: "", notes: null })}
        describe={(l, at) => described("the language", l.code, at)}
        onChange={(languages) => onChange({ ...style, languages })}
      >
        {(language, set) => (
          <>
            <TextItem label="Its code" value={language.code} required onChange={(code) => set({ ...language, code: code ?? "" })} />
            <TextItem label="How to write it" lines value={language.notes} onChange={(notes) => set({ ...language, notes })} />
          </>
        )}
      </ItemList>
      <ItemList
        label="Say instead"
        help="A term to use, and those it replaces."
        items={style.prefer}
        max={30}
        add="Add a term"
        make={() => ({ term: "", insteadOf: [] })}
        describe={(p, at) => described("the term", p.term, at)}
        onChange={(prefer) => onChange({ ...style, prefer })}
      >
        {(preference, set) => (
          <>
            <TextItem label="The term to use" value={preference.term} required onChange={(term) => set({ ...preference, term: term ?? "" })} />
            <WordList label="A term it replaces" placeholder="Instead of…" words={preference.insteadOf} onChange={(insteadOf) => set({ ...preference, insteadOf })} />
          </>
        )}
      </ItemList>
      <WordList label="Never write" help="Words and phrases, whatever their case." placeholder="Add a word…" words={style.avoid} onChange={(avoid) => onChange({ ...style, avoid })} />
      <ChoiceItem label="Emoji" options={EMOJI} value={style.emoji} onChange={(emoji) => onChange({ ...style, emoji })} />
      <NumberItem label="Hashtags" help="The most a post has; a comment never has any." unit="at most" min={0} max={30} value={style.hashtags} onChange={(hashtags) => onChange({ ...style, hashtags })} />
      <WordList label="Own hashtags" placeholder="Your own, without the #…" words={style.ownHashtags} onChange={(ownHashtags) => onChange({ ...style, ownHashtags })} />
      <ChoiceItem label="Links" help="Where a post's link goes; a comment never has one." options={LINKS} value={style.links} onChange={(links) => onChange({ ...style, links })} />
      <ChoiceItem label="@-mentions" options={MENTIONS} value={mentions} onChange={(chosen) => onChange({ ...style, mentions: chosen === null ? null : chosen === "allowed" })} />
      <div role="group" aria-label="Length" className="flex flex-col gap-3">
        <div className="flex flex-col">
          <span className="text-ui font-medium text-ink">Length</span>
          <span className="text-ui text-mute">The most characters, by what is written.</span>
        </div>
        <NumberItem label="A comment or reply" unit="characters a comment" min={1} max={1250} value={style.length.comment} onChange={(comment) => onChange({ ...style, length: { ...style.length, comment } })} />
        <NumberItem label="A post" unit="characters a post" min={1} max={10000} value={style.length.post} onChange={(post) => onChange({ ...style, length: { ...style.length, post } })} />
      </div>
      <ChoiceItem label="English spelling" options={SPELLING} value={style.spelling} onChange={(spelling) => onChange({ ...style, spelling })} />
      <TextItem label="Layout" help="How texts are laid out" lines value={style.formatting} onChange={(formatting) => onChange({ ...style, formatting })} />
    </>
  );
}

export function ExampleList({ examples, pillars, onChange }: { examples: readonly Example[]; pillars: readonly { id: string; name: string }[]; onChange: (examples: Example[]) => void }) {
  return (
    <ItemList label="Examples" items={examples} max={10} deps={pillars} add="Add an example" make={newExample} describe={(e, at) => described("the example", e.text ?? e.why, at)} onChange={onChange}>
      {(example, set) => (
        <>
          <ChoiceItem label="Done right or wrong" options={VERDICTS} required value={example.verdict} onChange={(verdict) => set({ ...example, verdict: verdict ?? example.verdict })} />
          {example.refId !== null ? (
            <div className="text-ui text-body">The ref {example.refId}</div>
          ) : (
            <TextItem label="The post" lines value={example.text} onChange={(text) => set({ ...example, text })} />
          )}
          <TextItem label="Why" placeholder="Why it is an example" lines value={example.why} required onChange={(why) => set({ ...example, why: why ?? "" })} />
          {pillars.length > 0 && (
            <ChoiceItem
              label="For"
              help="A pillar, or none for the voice."
              options={pillars.map((p, at) => ({ value: p.id, label: p.name.trim() || `Pillar ${at + 1}` }))}
              value={example.pillarId}
              onChange={(pillarId) => set({ ...example, pillarId })}
            />
          )}
        </>
      )}
    </ItemList>
  );
}
