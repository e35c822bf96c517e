import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import ts from "typescript";
import type { Plugin } from "vite";

const GENERATED = fileURLToPath(new URL("./src/ipc/generated.ts", import.meta.url));
const SCHEMA_PREFIX = "\0/src/ipc/generated/";

/**
 * A chunk's file name: a view's chunk keeps its module's name; a chunk shared by several is named
 * after the package most of its modules come from, or after its first module's folder and file, so
 * that a size report says what each one is.
 */
function chunkLabel(chunk: { name: string; isDynamicEntry: boolean; moduleIds: readonly string[] }): string {
  if (chunk.isDynamicEntry) return chunk.name;
  if (chunk.moduleIds.every((id) => id.startsWith(SCHEMA_PREFIX))) return "schemas";
  const packages = new Map<string, number>();
  for (const id of chunk.moduleIds) {
    const found = /node_modules[\\/]((?:@[^\\/]+[\\/])?[^\\/]+)/.exec(id)?.[1];
    if (found) packages.set(found, (packages.get(found) ?? 0) + 1);
  }
  const [top] = [...packages.entries()].sort((a, b) => b[1] - a[1]);
  if (top) return top[0].replace(/^@/, "").replace(/[\\/]/g, "-");
  const own = chunk.moduleIds.map((id) => /[\\/]src[\\/](.+)\.[jt]sx?$/.exec(id)?.[1]).find((p) => p !== undefined);
  return own ? own.replace(/[\\/]/g, "-") : chunk.name;
}

/**
 * Each schema of ipc/generated.ts as a module of its own. The file declares the records of every
 * command, and a module goes whole into one chunk: imported by the first screen, it would put every
 * view's schemas in the first screen's script. Here each import of it names the schemas' own modules
 * instead, so that the first screen carries only the schemas it reads.
 */
function schemaModules(): Plugin {
  let schemas: Map<string, string> | null = null;
  const read = () => {
    if (schemas) return schemas;
    const source = ts.createSourceFile(GENERATED, readFileSync(GENERATED, "utf8"), ts.ScriptTarget.ES2022, true);
    const found = new Map<string, ts.VariableStatement>();
    for (const statement of source.statements) {
      if (!ts.isVariableStatement(statement)) continue;
      for (const declaration of statement.declarationList.declarations) {
        if (ts.isIdentifier(declaration.name)) found.set(declaration.name.text, statement);
      }
    }
    schemas = new Map();
    for (const [name, node] of found) {
      const uses = new Set<string>();
      const visit = (n: ts.Node) => {
        if (ts.isIdentifier(n) && n.text !== name && found.has(n.text) && !(ts.isPropertyAccessExpression(n.parent) && n.parent.name === n) && !(ts.isPropertyAssignment(n.parent) && n.parent.name === n)) uses.add(n.text);
        ts.forEachChild(n, visit);
      };
      visit(node);
      const text = ts.transpileModule(node.getText(source), { compilerOptions: { target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.ESNext } }).outputText;
      const imports = [...uses].map((use) => `import { ${use} } from ${JSON.stringify(SCHEMA_PREFIX + use + ".ts")};`).join("\n");
      schemas.set(name, `import { z } from "zod";\n${imports}\n${text}`);
    }
    return schemas;
  };
  return {
    name: "schema-modules",
    apply: "build",
    // A build in watch mode reads the file again on each build, so that a regenerated one is seen.
    buildStart() {
      schemas = null;
    },
    resolveId(id) {
      return id.startsWith(SCHEMA_PREFIX) ? { id, moduleSideEffects: false } : null;
    },
    load(id) {
      if (!id.startsWith(SCHEMA_PREFIX)) return null;
      const schema = read().get(id.slice(SCHEMA_PREFIX.length, -".ts".length));
      if (!schema) throw new Error(`ipc/generated.ts declares no ${id}`);
      return { code: schema, moduleSideEffects: false };
    },
    async transform(code, id) {
      if (!/[\\/]src[\\/].*\.[jt]sx?$/.test(id) || id === GENERATED || !code.includes("generated")) return null;
      const source = ts.createSourceFile(id, code, ts.ScriptTarget.ES2022, true);
      const edits: { start: number; end: number; text: string }[] = [];
      for (const statement of source.statements) {
        const isImport = ts.isImportDeclaration(statement);
        if (!isImport && !ts.isExportDeclaration(statement)) continue;
        const from = statement.moduleSpecifier && ts.isStringLiteral(statement.moduleSpecifier) ? statement.moduleSpecifier.text : null;
        if (!from || !/(^|\/)generated$/.test(from) || (await this.resolve(from, id))?.id !== GENERATED) continue;
        if (isImport ? statement.importClause?.isTypeOnly : statement.isTypeOnly) continue;
        const named = isImport ? statement.importClause?.namedBindings : statement.exportClause;
        if ((isImport && statement.importClause?.name) || !named || !(ts.isNamedImports(named) || ts.isNamedExports(named))) {
          throw new Error(`${id}: name the schemas it takes from ipc/generated`);
        }
        // By now the script's types are gone, so every name left is a value the file must declare.
        const lines = (named.elements as readonly (ts.ImportSpecifier | ts.ExportSpecifier)[])
          .filter((s) => !s.isTypeOnly)
          .map((s) => {
            const schema = (s.propertyName ?? s.name).text;
            if (!read().has(schema)) throw new Error(`${id}: ipc/generated declares no schema ${schema}`);
            const verb = isImport ? "import" : "export";
            return `${verb} { ${schema} as ${s.name.text} } from ${JSON.stringify(SCHEMA_PREFIX + schema + ".ts")};`;
          });
        // One line for the statement, then its own line breaks, so that the lines after it keep their numbers.
        const breaks = "\n".repeat(code.slice(statement.getStart(source), statement.getEnd()).split("\n").length - 1);
        edits.push({ start: statement.getStart(source), end: statement.getEnd(), text: lines.join(" ") + breaks });
      }
      if (edits.length === 0) return null;
      let out = code;
      for (const edit of edits.reverse()) out = out.slice(0, edit.start) + edit.text + out.slice(edit.end);
      return { code: out, map: null };
    },
  };
}

/**
 * The first screen's script starts once the opening frame in index.html is on screen. Started with
 * the page, the web view evaluates it before it draws any frame, and the window stays blank until it
 * has run; fetched meanwhile, it is ready when the frame is. A hidden page draws no frames, so there
 * it starts at once.
 */
function scriptAfterFirstFrame(): Plugin {
  return {
    name: "script-after-first-frame",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(html) {
        const tag = /<script type="module" crossorigin src="(\.\/assets\/[^"]+\.js)"><\/script>/.exec(html);
        if (!tag) throw new Error("index.html carries no first screen's script");
        const src = JSON.stringify(tag[1]);
        const starter =
          `<link rel="modulepreload" crossorigin href=${src}>\n    <script type="module">\n` +
          `      let started = false;\n` +
          `      const start = () => { if (!started) { started = true; import(${src}); } };\n` +
          `      if (document.visibilityState === "hidden") start();\n` +
          `      else { requestAnimationFrame(() => requestAnimationFrame(start)); document.addEventListener("visibilitychange", start, { once: true }); }\n` +
          `    </script>`;
        return html.replace(tag[0], starter);
      },
    },
  };
}

/**
 * Tailwind's base layer resets every element's `::before` and `::after` with the element itself, which
 * has WebKit resolve both pseudo-elements' styles for every element it styles, only to find they draw
 * nothing: about half the style work of a long list's rows as they enter at a fling. The reset keeps to
 * the elements and to the pseudo-elements that the `before:` and `after:` utilities draw; the page's
 * own pseudo-elements have no padding or border for it to change.
 */
function pseudoElementsReset(): Plugin {
  const reset = /\*,\s*::?after,\s*::?before(?=\s*\{\s*box-sizing:\s*border-box)/;
  return {
    name: "pseudo-elements-reset",
    apply: "build",
    enforce: "post",
    generateBundle(_, bundle) {
      const sheets = Object.values(bundle).filter((file) => file.type === "asset" && file.fileName.endsWith(".css"));
      if (sheets.length === 0) throw new Error("the build holds no style sheet to keep the base layer's reset in");
      for (const sheet of sheets) {
        if (sheet.type !== "asset") continue;
        const css = String(sheet.source);
        if (!reset.test(css)) throw new Error(`${sheet.fileName}: the base layer's reset of every ::before and ::after is not where it was`);
        sheet.source = css.replace(reset, '*,[class*="before:"]::before,[class*="after:"]::after');
      }
    },
  };
}

// The page is served from the application's own scheme, so every address stays relative. It is
// carried as one style sheet and the first screen's script, which index.html loads; every view
// reached through a dynamic import (the agent, the settings pages, and the views after them) is a
// chunk of its own, loaded on its first use. The first group below keeps the entry and everything it
// imports statically in the first screen's script, so that no shared chunk is preloaded beside it.
export default defineConfig({
  base: "./",
  plugins: [react(), tailwindcss(), schemaModules(), scriptAfterFirstFrame(), pseudoElementsReset()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    // The web view knows modulepreload; without it a chunk would only load at its import, never fail.
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        chunkFileNames: (chunk) => `assets/${chunkLabel(chunk)}-[hash].js`,
        codeSplitting: {
          groups: [
            { name: (id, ctx) => (ctx.getModuleInfo(id)?.isEntry ? "index" : null), includeDependenciesRecursively: true },
            // The schemas the first screen does not read: one chunk, loaded with the first view.
            { name: "schemas", test: (id) => id.startsWith(SCHEMA_PREFIX) },
            // The long lists' rows and the package that places them go together: one chunk, not two.
            { name: "near-rows", test: /[\\/]components[\\/]NearRows\.tsx$|[\\/]node_modules[\\/]@tanstack[\\/]/ },
          ],
        },
      },
    },
  },
});
