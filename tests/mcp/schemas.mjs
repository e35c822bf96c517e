// The extension's listing writes the definitions its tools' answers share once, in the first answer
// schema (whose $id the others refer to); its schemas are compared with whole ones through these.

import assert from 'node:assert/strict';

function expand(schema, document, holder, trail) {
  if (Array.isArray(schema)) return schema.map((s) => expand(s, document, holder, trail));
  if (schema === null || typeof schema !== 'object') return schema;
  const out = {};
  for (const [key, value] of Object.entries(schema))
    if (key !== '$defs' && key !== '$id' && key !== '$ref') out[key] = expand(value, document, holder, trail);
  if (typeof schema.$ref === 'string') {
    const [base, pointer] = schema.$ref.split('#');
    const into = base ? holder : document;
    const target = into.$defs[pointer.slice('/$defs/'.length)];
    assert.ok(target, `${schema.$ref} names a definition`);
    // A definition met again on its own way down is written as a mark, whatever its key.
    out.$ref = trail.includes(target) ? 'itself' : expand(target, into, holder, [...trail, target]);
  }
  return out;
}

// A tool's answer schema with each reference replaced by what it names, within the listing `tools`.
export function inlined(schema, tools) {
  return expand(schema, schema, tools.find((t) => t.outputSchema)?.outputSchema, []);
}

// A listed tool is the pinned one: the same name, description and input, and an answer schema that
// says the same once its references are followed.
export function assertListedAsPinned(listed, pinned, tools) {
  assert.ok(listed, `${pinned.name} is listed`);
  assert.deepEqual({ ...listed, outputSchema: undefined }, { ...pinned, outputSchema: undefined }, pinned.name);
  if (pinned.outputSchema)
    assert.deepEqual(inlined(listed.outputSchema, tools), inlined(pinned.outputSchema, [pinned]), pinned.name);
  else assert.equal(listed.outputSchema, undefined, pinned.name);
}
