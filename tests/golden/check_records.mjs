// Calls every operation key on the small fixed library of answers.mjs, with words brought into
// every state the schedulers know, and checks each answer against the record its manifest row
// declares (records.json, which the build writes from core/runtime/records.decl): every
// declared field present with its type, no field the record does not declare, enum values
// within their set.
//
//   node tests/golden/check_records.mjs BIN build/generated/core/runtime/records.json
import { readFileSync } from "node:fs";
import { CALLS, LAST_CALLS, runAll } from "./answers.mjs";

// Further states for the check only (the recorded answers keep their library): a word the
// MMS scheduler retires as mastered, and one it suspends after repeated lapses.
export const STATE_CALLS = [
  ["mmsReview", 5, "mastered"],
  ...Array.from({ length: 6 }, () => ["advancedReview", 6, "forget"]),
];

// The manifest's result column, by key.
export function manifestResults(manifestText) {
  const results = new Map();
  for (const line of manifestText.split("\n")) {
    if (!/^[A-Za-z]/.test(line)) continue;
    const [key, , result] = line.split(/\s+/);
    results.set(key, result);
  }
  return results;
}

// A manifest result in the description's terms (`X`, `X[]`, `X|null`, `A|B`, `boolean`, `string[]`).
export function resultType(text) {
  const alts = text.split("|").map((alt) => {
    let t = alt.trim();
    let depth = 0;
    while (t.endsWith("[]")) {
      t = t.slice(0, -2);
      depth++;
    }
    let type = { boolean: "bool", string: "text", number: "real", null: "null", unknown: "json" }[t] ?? { ref: t };
    while (depth--) type = { list: type };
    return type;
  });
  return alts.length === 1 ? alts[0] : { union: alts };
}

// The faults of one value against a type: [path, message] pairs, none when it fits.
export function check(desc, type, value, path = "") {
  const fault = (message) => [[path || "(answer)", message]];
  if (typeof type === "string") {
    const ok = {
      int: () => Number.isInteger(value),
      real: () => typeof value === "number",
      text: () => typeof value === "string",
      bool: () => typeof value === "boolean",
      json: () => value !== undefined,
      null: () => value === null,
    }[type];
    return ok() ? [] : fault(`${JSON.stringify(value)} is not ${type}`);
  }
  if (type.list) {
    if (!Array.isArray(value)) return fault(`${JSON.stringify(value)} is not a list`);
    return value.flatMap((v, i) => check(desc, type.list, v, `${path}[${i}]`));
  }
  if (type.map) {
    if (!value || typeof value !== "object" || Array.isArray(value)) return fault("not an object");
    return Object.entries(value).flatMap(([k, v]) => check(desc, type.map, v, `${path}.${k}`));
  }
  if (type.union) {
    let best = null;
    for (const alt of type.union) {
      const faults = check(desc, alt, value, path);
      if (!faults.length) return [];
      if (!best || faults.length < best.length) best = faults;
    }
    return best;
  }
  const name = type.ref;
  if (desc.enums[name])
    return desc.enums[name].includes(value) ? [] : fault(`${JSON.stringify(value)} is not a value of ${name}`);
  if (desc.aliases[name]) return check(desc, desc.aliases[name], value, path);
  const fields = desc.records[name];
  if (!fields) return fault(`${name} is not declared`);
  if (!value || typeof value !== "object" || Array.isArray(value))
    return fault(`${JSON.stringify(value)?.slice(0, 80)} is not a ${name}`);
  const faults = [];
  const declared = new Set(fields.map((f) => f.name));
  for (const f of fields) {
    if (!(f.name in value)) {
      if (!f.optional) faults.push([`${path}.${f.name}`, `missing from ${name}`]);
      continue;
    }
    faults.push(...check(desc, f.type, value[f.name], `${path}.${f.name}`));
  }
  for (const k of Object.keys(value)) if (!declared.has(k)) faults.push([`${path}.${k}`, `not declared in ${name}`]);
  return faults;
}

function main() {
  const [bin, descFile] = process.argv.slice(2);
  if (!bin || !descFile) {
    console.error("usage: check_records.mjs BIN RECORDS_JSON");
    process.exit(2);
  }
  const desc = JSON.parse(readFileSync(descFile, "utf8"));
  const manifest = readFileSync(new URL("../../core/runtime/operations.manifest", import.meta.url), "utf8");
  const results = manifestResults(manifest);
  const firstLibraryCall = CALLS.findIndex((c) => c[0] === "getSettings");
  const calls = [...CALLS.slice(0, firstLibraryCall), ...STATE_CALLS, ...CALLS.slice(firstLibraryCall), ...LAST_CALLS];
  let faults = 0;
  const asked = new Set();
  for (const r of runAll(bin, {}, calls)) {
    asked.add(r.key);
    if (r.error !== undefined) continue;
    for (const [path, message] of check(desc, resultType(results.get(r.key)), r.answer)) {
      faults++;
      console.log(`${r.label.slice(0, 60)}: ${path}: ${message}`);
    }
  }
  const unasked = [...results.keys()].filter((k) => !asked.has(k));
  if (unasked.length) {
    console.log(`keys no call asked: ${unasked.join(", ")}`);
    process.exit(1);
  }
  if (faults) {
    console.log(`${faults} fault(s) against the declared records`);
    process.exit(1);
  }
  console.log("every answer fits its declared record");
}

if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split("/").pop())) main();
