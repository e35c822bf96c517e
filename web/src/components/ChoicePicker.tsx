import { useEffect, useRef, useState, type ReactNode } from "react";
import { shownThen } from "./accessibleName";
import { cx } from "./cx";
import { Icon } from "./icons";
import { useDismissOutside } from "./menus";
import { drawNow, NearList } from "./NearRows";
import { choicesMatching, creatable } from "./choosing";
import { popoverRef } from "./focus";

export type Choice<V extends string = string> = { value: V; label: string; icon?: ReactNode };

const choiceValue = (choice: Choice) => choice.value;

type Common<V extends string> = {
  /** Names the trigger and the menu. */
  label: string;
  /** The search field's placeholder, which is also its label. */
  placeholder: string;
  choices: readonly Choice<V>[];
  /** What the trigger shows: an avatar, an icon and the chosen names. */
  trigger: ReactNode;
  look?: "bare" | "row" | "chip";
  /** Also searches the back end with the typed text (the view trims and delays it). */
  onSearch?: (text: string) => void;
  /** Offers "Create “{text}”" for a text that matches no label. */
  onCreate?: (text: string) => void;
  disabled?: boolean;
  align?: "start" | "end";
  /** A tooltip for the trigger. */
  title?: string;
  /**
   * For a trigger that shows pictures alone (a bare one's mark or face): their names, as the trigger
   * shows them. Given, the trigger is named as it is made, where it is otherwise named from what it
   * drew, once drawn: a long list makes three in every row as it scrolls.
   */
  pictured?: string;
};

export type SinglePickerProps<V extends string> = Common<V> & { multiple?: false; value: V | null; onChange: (value: V) => void };
export type MultiplePickerProps<V extends string> = Common<V> & { multiple: true; value: readonly V[]; onChange: (values: V[]) => void };

const LOOKS = {
  bare: "size-7 justify-center rounded-full hover:bg-hairline-soft",
  row: "min-h-8 w-full rounded-md px-2 hover:bg-hairline-soft",
  chip: "h-7 rounded-full border border-hairline px-3 hover:bg-hairline-soft",
} as const;

// What a trigger shows in words; where it shows none (a bare one's mark or face), what its pictures
// are named, which is the value it stands for, unless the label names that already.
function shownWords(trigger: HTMLElement, label: string): string {
  const text = trigger.textContent ?? "";
  if (text.trim()) return text;
  return picturedWords(
    [...trigger.querySelectorAll("img[alt], [role=img][aria-label]")].map((picture) => picture.getAttribute("alt") ?? picture.getAttribute("aria-label") ?? "").join(" "),
    label,
  );
}

function picturedWords(named: string, label: string): string {
  const words = named.trim();
  return label.includes(words) ? "" : words;
}

/** A trigger that opens a searchable menu of choices under it: one choice, or a set of them. */
export function ChoicePicker<V extends string>(props: SinglePickerProps<V> | MultiplePickerProps<V>) {
  const { label, trigger, look = "chip", onSearch, disabled, title, pictured } = props;
  // A closed picker holds nothing but this: long lists draw three in every row.
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  // Closed from its trigger, the picker keeps the focus there: the trigger is drawn anew on closing.
  const refocus = useRef(false);
  const close = () => {
    setOpen(false);
    onSearch?.("");
  };
  // Named by the words the trigger shows, then by the label: read from what it drew, set in place
  // so that a long list's rows are not drawn twice. The trigger's own ref does it, after each drawing
  // as an effect would, and takes the focus back on closing: a closed picker has no effect of its own
  // to run, which a long list would run three times a row as it scrolls.
  const drawn = (trigger: HTMLButtonElement | null) => {
    if (!trigger) return;
    if (pictured === undefined) trigger.setAttribute("aria-label", shownThen(shownWords(trigger, label), label));
    if (!open && refocus.current) {
      refocus.current = false;
      trigger.focus();
    }
  };
  const button = (
    <button
      ref={drawn}
      type="button"
      title={title}
      aria-haspopup="menu"
      aria-expanded={open}
      aria-label={pictured === undefined ? undefined : shownThen(picturedWords(pictured, label), label)}
      disabled={disabled}
      onClick={() => {
        if (!open) return setOpen(true);
        refocus.current = true;
        close();
      }}
      className={cx("inline-flex min-w-0 items-center gap-1.5 text-ui text-ink disabled:opacity-50", LOOKS[look])}
    >
      {trigger}
    </button>
  );
  // Closed, an inline trigger stands alone: one element fewer in each of a long list's rows.
  if (!open && look !== "row") return button;
  return (
    <div ref={ref} className={cx("relative", look === "row" ? "w-full" : "inline-flex")}>
      {button}
      {open && (
        <ChoiceMenu
          picker={props}
          around={ref}
          close={close}
          refocus={() => {
            refocus.current = true;
          }}
        />
      )}
    </div>
  );
}

// The open menu: its search text goes with it when it closes.
function ChoiceMenu<V extends string>({ picker: props, around, close, refocus }: { picker: SinglePickerProps<V> | MultiplePickerProps<V>; around: React.RefObject<HTMLDivElement | null>; close: () => void; refocus: () => void }) {
  const { label, placeholder, choices, onSearch, onCreate, align = "start" } = props;
  const [text, setText] = useState("");
  const search = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  useDismissOutside(around, true, close, refocus);
  useEffect(() => {
    search.current?.focus();
  }, []);

  const chosen = new Set<string>(props.multiple ? props.value : props.value === null ? [] : [props.value]);
  const shown = choicesMatching(choices, text);
  const offerCreate = onCreate !== undefined && creatable(choices, text);
  const empty = shown.length === 0 && !offerCreate;

  const pick = (value: V) => {
    if (props.multiple) {
      props.onChange(chosen.has(value) ? props.value.filter((v) => v !== value) : [...props.value, value]);
      return;
    }
    refocus();
    close();
    if (value !== props.value) props.onChange(value);
  };
  const create = () => {
    const name = text.trim();
    if (!onCreate || !creatable(choices, name)) return;
    setText("");
    onSearch?.("");
    onCreate(name);
  };

  return (
    <div
      ref={popoverRef}
      data-choice-menu
      className={cx("absolute top-full z-40 mt-1 flex max-h-[22rem] w-[15rem] flex-col rounded-lg bg-popover p-1 shadow-lg ring-1 ring-hairline", align === "end" ? "end-0" : "start-0")}
    >
      <input
        ref={search}
        type="search"
        aria-label={placeholder}
        placeholder={placeholder}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          onSearch?.(e.target.value);
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            if (offerCreate) create();
            else if (shown.length === 1) pick(shown[0].value);
          } else if (e.key === "ArrowDown") {
            e.preventDefault();
            list.current?.querySelector<HTMLElement>('[role^="menuitem"]')?.focus();
          }
        }}
        className="mb-1 h-7 w-full shrink-0 rounded-md border border-hairline bg-canvas-elevated px-2 text-ui text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus"
      />
      {/* With nothing to choose there is no menu, only a line that says so. */}
      {shown.length === 0 && !offerCreate && (
        <p role="status" className="px-2 py-1.5 text-ui text-mute">
          Nothing matches.
        </p>
      )}
      <div ref={list} role={empty ? undefined : "menu"} aria-label={empty ? undefined : label} hidden={empty} onKeyDown={moveFocus} className="min-h-0 flex-1 overflow-y-auto">
        {/* A focused choice is scrolled into view, which draws the ones after it: the arrows reach every one. */}
        <NearList
          items={shown}
          id={choiceValue}
          estimate={32}
          row={(choice) => (
            <button
              type="button"
              role={props.multiple ? "menuitemcheckbox" : "menuitemradio"}
              aria-checked={chosen.has(choice.value)}
              onClick={() => pick(choice.value)}
              className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-start text-ui text-ink hover:bg-menu-highlight focus:bg-menu-highlight focus:outline-2 focus:-outline-offset-2 focus:outline-focus"
            >
              {choice.icon && <span className="inline-flex shrink-0">{choice.icon}</span>}
              <bdi className="min-w-0 flex-1 truncate">{choice.label}</bdi>
              <span className="w-4 shrink-0">{chosen.has(choice.value) && <Icon name="check" size={14} />}</span>
            </button>
          )}
        />
        {offerCreate && (
          <button
            type="button"
            role="menuitem"
            onClick={create}
            className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-start text-ui text-ink hover:bg-menu-highlight focus:bg-menu-highlight focus:outline-2 focus:-outline-offset-2 focus:outline-focus"
          >
            <Icon name="plus" size={14} />
            <span className="min-w-0 flex-1 truncate">Create “{text.trim()}”</span>
          </button>
        )}
      </div>
    </div>
  );
}

function moveFocus(event: React.KeyboardEvent<HTMLElement>) {
  if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
  const items = [...event.currentTarget.querySelectorAll<HTMLElement>('[role^="menuitem"]')];
  if (items.length === 0) return;
  event.preventDefault();
  const at = items.indexOf(document.activeElement as HTMLElement);
  if (event.key === "ArrowUp" && at <= 0) {
    event.currentTarget.parentElement?.querySelector<HTMLElement>("input")?.focus();
    return;
  }
  const next = items[event.key === "ArrowDown" ? Math.min(at + 1, items.length - 1) : at - 1];
  next.focus();
  drawNow(next);
}
