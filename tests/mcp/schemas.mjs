// Tools' answer schemas are compared with whole ones through these: the extension's listing writes
// each answer schema's definitions under short keys and without the descriptions inside them.

import assert from 'node:assert/strict';

function expand(schema, document, trail, inside) {
  if (Array.isArray(schema)) return schema.map((s) => expand(s, document, trail, inside));
  if (schema === null || typeof schema !== 'object') return schema;
  const out = {};
  for (const [key, value] of Object.entries(schema)) {
    if (key === '$defs' || key === '$id' || key === '$ref') continue;
    if (inside && key === 'description' && typeof value === 'string') continue;
    out[key] = expand(value, document, trail, inside);
  }
  if (typeof schema.$ref === 'string') {
    const [base, pointer] = schema.$ref.split('#');
    assert.equal(base, '', `${schema.$ref} names a definition of its own schema`);
    const target = document.$defs?.[pointer.slice('/$defs/'.length)];
    assert.ok(target, `${schema.$ref} names a definition`);
    // A definition met again on its own way down is written as a mark, whatever its key.
    out.$ref = trail.includes(target) ? 'itself' : expand(target, document, [...trail, target], true);
  }
  return out;
}

// A tool's answer schema with each reference replaced by what it names, but for its descriptions.
export function inlined(schema) {
  return expand(schema, schema, [], false);
}

// A listed tool is the pinned one: the same name, description and input, and an answer schema that
// says the same once its references are followed.
export function assertListedAsPinned(listed, pinned) {
  assert.ok(listed, `${pinned.name} is listed`);
  assert.deepEqual({ ...listed, outputSchema: undefined }, { ...pinned, outputSchema: undefined }, pinned.name);
  if (pinned.outputSchema)
    assert.deepEqual(inlined(listed.outputSchema), inlined(pinned.outputSchema), pinned.name);
  else assert.equal(listed.outputSchema, undefined, pinned.name);
}
