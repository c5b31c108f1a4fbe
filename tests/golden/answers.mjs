// Calls every operation key on a small fixed library (fixed clock, time zone and seed) and
// records each answer, one line per call. `--write FILE` records, `--check FILE` compares with
// a recorded file and prints every line that differs. The calls run in order: the library is
// built first (one word of each state), then every key is asked once, the keys that remove data
// last. A recorded change of an answer is made on purpose: rerun with --write and commit.
//
//   node tests/golden/answers.mjs BIN --write tests/golden/answers.txt
//   node tests/golden/answers.mjs BIN --check tests/golden/answers.txt
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const FIXED_ENV = {
  LEXIWELL_NOW: "2026-03-01T07:00:00Z",
  LEXIWELL_AUTO_IMPORT: "0",
  LEXIWELL_SEED: "20260301",
  TZ: "Asia/Shanghai",
};

const csv = [
  "english,chinese,phonetic,part_of_speech,example_en,example_cn,level",
  "apple,n. 苹果,ˈæpl,n.,I ate an apple.,我吃了一个苹果。,cet4",
  "bright,a. 明亮的,braɪt,adj.,The room is bright.,房间很明亮。,cet4",
  "carry,v. 携带,ˈkæri,v.,Carry the bag.,提着这个包。,cet4",
  "decide,v. 决定,dɪˈsaɪd,v.,We decided to stay.,我们决定留下。,cet6",
  "effort,n. 努力,ˈefət,n.,It takes effort.,这需要努力。,cet6",
  "fragile,a. 易碎的,ˈfrædʒaɪl,adj.,The glass is fragile.,玻璃易碎。,gre",
  "gather,v. 聚集,ˈɡæðə,v.,People gathered here.,人们聚集在这里。,gre",
  "harbor,n. 港口,ˈhɑːbə,n.,Ships in the harbor.,港口里的船。,cet6",
].join("\n");

// One call: [key, ...args]; an argument that is a function is computed from earlier answers.
// Word ids follow the import order: apple 1, bright 2, ... harbor 8.
export const CALLS = [
  // The library, and its words brought into each state.
  ["importCsv", csv, "cet4"],
  ["setWordAlgorithm", 5, "mms"],
  ["setWordAlgorithm", 6, "mms"],
  ["review", 1, 4], // fsrs, answered right once: learning
  ["review", 2, 1], // fsrs, forgotten
  ["review", 3, 4],
  ["review", 3, 4], // fsrs, further on
  ["mmsReview", 5, "familiar"],
  ["advancedReview", 6, "forget"],
  ["logQuizError", 2, "brite", "bright"],
  ["logQuizError", 4, "desice", "decide"],
  ["quizSubmit", 7, 10],
  // store and settings
  ["getSettings"],
  ["getFullSettings"],
  ["updateFullSettings", { daily_new_words: 12, word_sort: "english" }],
  ["databaseMeta"],
  ["listAutoBackups"],
  ["healthStatus"],
  ["storageDamage"],
  // review recording, due queue, schedulers
  ["due"],
  ["newWordAllowance"],
  ["learnMore"],
  ["review", 7, 3],
  ["undoLastReview"],
  ["resumeWord", 2],
  ["getAlgorithm"],
  ["setAlgorithm", "fsrs"],
  ["getWordAlgorithm", 5],
  ["setWordAlgorithmBatch", [7, 8], "fsrs"],
  ["abTestAssign", 4],
  ["compareAlgorithms"],
  // wrong words and review queues
  ["wrongWords"],
  ["errorAnalysis"],
  ["wrongWordsAdvice"],
  ["createWrongWordsReviewQueue", "recent", 10],
  ["getReviewQueue"],
  ["clearReviewQueue"],
  // the word library
  ["newWords"],
  ["newWords", "cet6"],
  ["words"],
  ["words", "a", "", 1, "default", 5],
  ["wordsAll"],
  ["wordsAll", "cet4", "learning", "english"],
  ["addWord", { english: "island", chinese: "n. 岛", level: "cet4" }],
  ["addWord", { english: "apple", chinese: "n. 苹果" }],
  ["importText", "journey\nkindness\n"],
  ["wordFamily", 1],
  ["wordDetail", 1],
  ["wordDetail", 999],
  ["wordLists"],
  ["importStatus"],
  ["textbookLists"],
  ["exportCsv"],
  ["exportJson"],
  ["exportAnkiTsv"],
  ["importJson", JSON.stringify([{ english: "lantern", chinese: "n. 灯笼" }])],
  ["importAnkiTsv", "meadow\tn. 草地\n"],
  // dictionaries and enrichment
  ["lookupWord", "apple"],
  ["ecdictLookup", "apple"],
  ["lookupGptWord", "apple"],
  ["lookupExamples", "apple"],
  ["checkLocalStatus"],
  ["generateMnemonic", "apple"],
  ["getEnhancement", 1],
  ["enhanceWord", 1],
  ["enhancementStatus", [1, 2]],
  ["clearEnhancement", 1],
  ["clearEnhancementFailures"],
  ["wordMnemonic", "apple", "n. 苹果"],
  ["wordEtymology", "apple", "n. 苹果"],
  ["wordSentences", "apple"],
  ["sentences", "apple", "n. 苹果"],
  // practice
  ["quizGenerate", "choice", 4, "all"],
  ["quizGenerate", "spelling", 3, "learned"],
  ["vocabTestGenerate", 2, 3, "all"],
  ["vocabTestSubmit", [{ word: "apple", is_real: true, known: true, band: "cet4" }, { word: "blorp", is_real: false, known: false, band: "pseudo" }]],
  ["generateReading", ["apple", "bright"], "cet4"],
  ["readingExtract", "The apple was bright. We gather at the harbor."],
  ["readingLearn", "The apple was bright."],
  ["generateConversation", ["apple"], "daily", "cet4"],
  ["voiceRespond", [], "Hello, how are you?", ["apple"]],
  ["checkSentence", "apple", "n. 苹果", "He eat an apple yesterday."],
  ["nlpCheckGrammar", "She go to school every day."],
  ["getPosTags", "The bright apple fell."],
  ["analyzePronunciation", "knife", "nife"],
  ["getPronunciationHints", "thought"],
  // progress and reports
  ["stats"],
  ["dailyTasks"],
  ["progress"],
  ["progressLevels"],
  ["levelMastery"],
  ["progressCalendar", 7],
  ["progressExtras"],
  ["weeklyTrends"],
  ["checkNotifications"],
  ["achievements"],
  ["learningReport"],
  ["updatePlanItemStatus", "review", "done"],
  ["clearPlanItemStatuses"],
  ["dailyReport"],
  ["forgettingCurve"],
  ["pressureForecast", 7],
  ["predictTrends"],
];

// Keys that remove data, asked last so every other answer sees the whole library.
export const LAST_CALLS = [
  ["backupData"],
  ["restoreBackup", (answers) => answers.get("backupData").payload],
  ["enrichWords"],
  ["deleteAutoBackup", "none"],
  ["restoreAutoBackup", "none"],
  ["deleteWord", 8],
  ["bulkDelete", [6, 7]],
  ["deleteLevel", "gre"],
  ["importWords", "no_such_list.json"],
  ["textbookImport", "none.json", "1"],
  ["resetData"],
  ["stats"],
];

// Runs every call (by default the recorded ones) in a fresh data folder; returns one entry per
// call, in order, with its line and its answer or error.
export function runAll(bin, extraEnv = {}, calls = [...CALLS, ...LAST_CALLS]) {
  const dir = mkdtempSync(join(tmpdir(), "lexiwell-golden-"));
  const env = { ...process.env, ...FIXED_ENV, ...extraEnv, LEXIWELL_DATA_DIR: dir };
  const answers = new Map();
  const out = [];
  try {
    for (const call of calls) {
      const [key, ...rawArgs] = call;
      const args = rawArgs.map((a) => (typeof a === "function" ? a(answers) : a));
      const argv = ["call", key, ...args.map((a) => JSON.stringify(a))];
      const r = spawnSync(bin, argv, { env, encoding: "utf8", maxBuffer: 256 << 20 });
      const label = `${key} ${args.map((a) => JSON.stringify(a)).join(" ")}`.trim();
      let answer;
      if (r.status === 0) {
        answer = JSON.parse(r.stdout);
        answers.set(key, answer);
        out.push({ label, key, text: `${label} => ${JSON.stringify(answer)}`, answer });
      } else {
        const message = (r.stderr || "").trim().replace(/^lexiwell: /, "");
        out.push({ label, key, text: `${label} => error ${JSON.stringify(message)}`, error: message });
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  return out;
}

// Keys of the operation manifest that no call above asks.
export function uncalledKeys() {
  const manifest = readFileSync(new URL("../../core/runtime/operations.manifest", import.meta.url), "utf8");
  const keys = manifest
    .split("\n")
    .filter((l) => /^[A-Za-z]/.test(l))
    .map((l) => l.split(/\s+/)[0]);
  const called = new Set([...CALLS, ...LAST_CALLS].map((c) => c[0]));
  return keys.filter((k) => !called.has(k));
}

function main() {
  const [bin, mode, file] = process.argv.slice(2);
  if (!bin || !["--write", "--check"].includes(mode) || !file) {
    console.error("usage: answers.mjs BIN --write|--check FILE");
    process.exit(2);
  }
  const missing = uncalledKeys();
  if (missing.length) {
    console.log(`keys of the manifest that no call asks: ${missing.join(", ")}`);
    process.exit(1);
  }
  const lines = runAll(bin).map((r) => r.text);
  if (mode === "--write") {
    writeFileSync(file, lines.join("\n") + "\n");
    console.log(`recorded ${lines.length} answers in ${file}`);
    return;
  }
  const expected = readFileSync(file, "utf8").replace(/\n$/, "").split("\n");
  let faults = 0;
  for (let i = 0; i < Math.max(lines.length, expected.length); i++) {
    if (lines[i] === expected[i]) continue;
    faults++;
    console.log(`line ${i + 1} differs\n  recorded: ${expected[i] ?? "(none)"}\n  now:      ${lines[i] ?? "(none)"}`);
  }
  if (faults) {
    console.log(`${faults} answer(s) differ from ${file}; if the change is meant, rerun with --write`);
    process.exit(1);
  }
  console.log(`all ${lines.length} answers as recorded`);
}

if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split("/").pop())) main();
