// Agreement of the core's part-of-speech tagger with an independent tagger (compromise, used
// here only, installed under build/tagger-bench) on the English example sentences of
// data/examples/*.tsv. Coarse tags: noun, verb, adjective, adverb, determiner, preposition,
// pronoun, other. Prints the share of tokens on which both agree and the main disagreements.
//
//     node bench/tagger_agreement.mjs [build-dir]     (needs the build's tagger_bench program)

import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const build = path.resolve(process.argv[2] ?? path.join(root, "build"));
const refDir = path.join(build, "tagger-bench");
const REF_VERSION = "14.17.0";

if (!existsSync(path.join(refDir, "node_modules", "compromise"))) {
  execFileSync(
    "npm",
    [
      "install",
      "--prefix",
      refDir,
      "--no-audit",
      "--no-fund",
      `compromise@${REF_VERSION}`,
    ],
    {
      stdio: "inherit",
    },
  );
}
const nlp = createRequire(path.join(refDir, "index.js"))("compromise");

const sentences = [];
const dir = path.join(root, "data", "examples");
for (const file of readdirSync(dir)
  .filter((f) => f.endsWith(".tsv"))
  .sort()) {
  for (const line of readFileSync(path.join(dir, file), "utf8").split("\n")) {
    const cols = line.split("\t");
    if (cols.length >= 2 && cols[1].trim()) sentences.push(cols[1].trim());
  }
}

// Ours: one JSON line per sentence, [[start, text, "Tag, Tag"], ...] (byte offsets).
const program = path.join(build, "tagger_bench");
const ours = execFileSync(program, ["--tag"], {
  input: sentences.join("\n") + "\n",
  maxBuffer: 1 << 28,
})
  .toString()
  .trim()
  .split("\n")
  .map((l) => JSON.parse(l));

function coarse(tags) {
  const has = (t) => tags.includes(t);
  if (
    has("Pronoun") ||
    (has("Possessive") &&
      !has("ProperNoun") &&
      !has("Singular") &&
      !has("Plural"))
  )
    return "pronoun";
  if (has("Determiner")) return "determiner";
  if (has("Preposition")) return "preposition";
  if (has("Verb")) return "verb";
  if (has("Adjective")) return "adjective";
  if (has("Adverb")) return "adverb";
  if (has("Noun")) return "noun";
  return "other";
}

let total = 0;
let same = 0;
let unaligned = 0;
const pairs = new Map();
const words = new Map();
sentences.forEach((s, i) => {
  const theirs = new Map();
  for (const sent of nlp(s).json({ offset: true, terms: { offset: true } }))
    for (const t of sent.terms) {
      if (!t.text) continue;
      // compromise counts UTF-16 units; ours are bytes.
      const start = Buffer.byteLength(s.slice(0, t.offset.start), "utf8");
      theirs.set(start, { text: t.text, tags: t.tags });
    }
  for (const [start, text, tags] of ours[i]) {
    const ref = theirs.get(start);
    if (!ref || ref.text !== text) {
      unaligned++;
      continue;
    }
    total++;
    const a = coarse(tags.split(", "));
    const b = coarse(ref.tags);
    if (a === b) {
      same++;
      continue;
    }
    const key = `${a} (ours) / ${b} (reference)`;
    pairs.set(key, (pairs.get(key) ?? 0) + 1);
    const wkey = `${text.toLowerCase()}: ${a} / ${b}`;
    words.set(wkey, (words.get(wkey) ?? 0) + 1);
  }
});

const top = (m, n) => [...m.entries()].sort((x, y) => y[1] - x[1]).slice(0, n);
console.log(
  `sentences ${sentences.length}, tokens compared ${total}, not aligned ${unaligned}`,
);
console.log(`coarse agreement ${((100 * same) / total).toFixed(2)} %`);
console.log("\nmain disagreements (ours / reference):");
for (const [k, v] of top(pairs, 15))
  console.log(`  ${String(v).padStart(5)}  ${k}`);
console.log("\nmost frequent words in disagreement:");
for (const [k, v] of top(words, Number(process.env.TOP_WORDS ?? 25)))
  console.log(`  ${String(v).padStart(5)}  ${k}`);
