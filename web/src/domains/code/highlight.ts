import type { HighlighterCore } from "shiki/core";

// The code views colour a file by the extension of its name; anything else stays plain.
const GRAMMAR_OF: Readonly<Record<string, Grammar>> = {
  ts: "typescript",
  mts: "typescript",
  cts: "typescript",
  tsx: "tsx",
  js: "javascript",
  mjs: "javascript",
  cjs: "javascript",
  jsx: "jsx",
  rs: "rust",
  sql: "sql",
  json: "json",
  jsonc: "json",
  yaml: "yaml",
  yml: "yaml",
  css: "css",
  md: "markdown",
  mdx: "markdown",
  toml: "toml",
  sh: "shellscript",
  bash: "shellscript",
  zsh: "shellscript",
  html: "html",
  svg: "html",
};

export type Grammar =
  | "typescript"
  | "tsx"
  | "javascript"
  | "jsx"
  | "rust"
  | "sql"
  | "json"
  | "yaml"
  | "css"
  | "markdown"
  | "toml"
  | "shellscript"
  | "html";

/** The grammar a file is coloured with, by the extension of its name; none for names like .env or Makefile. */
export function grammarFor(path: string): Grammar | null {
  const name = path.slice(path.lastIndexOf("/") + 1);
  const dot = name.lastIndexOf(".");
  if (dot <= 0) return null;
  return GRAMMAR_OF[name.slice(dot + 1).toLowerCase()] ?? null;
}

/** One coloured piece of a line, with its colour in each theme (none where the theme gives none). */
export type Token = { text: string; light: string | null; dark: string | null };

type GrammarModule = { default: unknown };
export type GrammarLoaders = Readonly<Record<Grammar, () => Promise<GrammarModule>>>;

// Each grammar is its own chunk, fetched the first time a code view needs it.
const LOADERS: GrammarLoaders = {
  typescript: () => import("shiki/langs/typescript.mjs"),
  tsx: () => import("shiki/langs/tsx.mjs"),
  javascript: () => import("shiki/langs/javascript.mjs"),
  jsx: () => import("shiki/langs/jsx.mjs"),
  rust: () => import("shiki/langs/rust.mjs"),
  sql: () => import("shiki/langs/sql.mjs"),
  json: () => import("shiki/langs/json.mjs"),
  yaml: () => import("shiki/langs/yaml.mjs"),
  css: () => import("shiki/langs/css.mjs"),
  markdown: () => import("shiki/langs/markdown.mjs"),
  toml: () => import("shiki/langs/toml.mjs"),
  shellscript: () => import("shiki/langs/shellscript.mjs"),
  html: () => import("shiki/langs/html.mjs"),
};

async function createHighlighter(): Promise<HighlighterCore> {
  const [{ createHighlighterCore }, { createJavaScriptRegexEngine }] = await Promise.all([import("shiki/core"), import("shiki/engine/javascript")]);
  return createHighlighterCore({
    themes: [import("shiki/themes/ayu-light.mjs"), import("shiki/themes/ayu-dark.mjs")],
    langs: [],
    // Regular expressions run in the page: no compiled module to fetch.
    engine: createJavaScriptRegexEngine(),
  });
}

const LINE_LIMIT_MS = 5_000;

export type Highlighting = { highlight: (text: string, grammar: string | null) => Promise<Token[][]> };

/**
 * One highlighter for the page. A grammar is loaded once: requests made while its load is under way
 * wait for that same load, and a load that failed is remembered, so the grammar fails again until
 * the page is reloaded.
 */
export function createHighlighting(loaders: GrammarLoaders = LOADERS, highlighter: () => Promise<HighlighterCore> = createHighlighter): Highlighting {
  let shared: Promise<HighlighterCore> | null = null;
  const loads = new Map<Grammar, Promise<void>>();
  const ready = () => (shared ??= highlighter());

  const load = (grammar: Grammar): Promise<void> => {
    let loading = loads.get(grammar);
    if (!loading) {
      loading = Promise.all([ready(), loaders[grammar]()]).then(([core, module]) => core.loadLanguage(module.default as Parameters<HighlighterCore["loadLanguage"]>[0]));
      loads.set(grammar, loading);
    }
    return loading;
  };

  return {
    async highlight(text, grammar) {
      const known = grammar !== null && Object.hasOwn(loaders, grammar) ? (grammar as Grammar) : null;
      if (known === null) return plain(text);
      await load(known);
      const core = await ready();
      // The first lines of a grammar also pay for compiling its patterns, so the default per-line
      // limit (half a second) would leave them partly plain; only a pathological line reaches this one.
      const lines = core.codeToTokensWithThemes(text, { lang: known, themes: { light: "ayu-light", dark: "ayu-dark" }, tokenizeTimeLimit: LINE_LIMIT_MS });
      return lines.map((line) =>
        line.map((token) => ({ text: token.content, light: token.variants.light?.color ?? null, dark: token.variants.dark?.color ?? null })),
      );
    },
  };
}

function plain(text: string): Token[][] {
  return text.split(/\r?\n/).map((line) => (line === "" ? [] : [{ text: line, light: null, dark: null }]));
}

let page: Highlighting | null = null;

/** Colours a text with the page's one highlighter; a grammar outside the table leaves it plain. */
export function highlight(text: string, grammar: string | null): Promise<Token[][]> {
  page ??= createHighlighting();
  return page.highlight(text, grammar);
}
