// Pure logic of the word detail screen: the definition's sections, the example pairs, the
// root hint, note sections, synonyms, the confusable table and the memory-hint lines.
import type { EcdictEntry, ExamplePair, MnemonicHints, WordEnhancement } from "../../lib/types";

export interface MeaningSection {
  caption: string;
  text: string;
  count: number;
}

const MARKERS = ["搭配", "派生", "记忆"] as const;
const CAPTIONS: Record<(typeof MARKERS)[number], string> = { 搭配: "搭配", 派生: "派生词", 记忆: "记忆" };

/** Splits a meaning written as head + "搭配 …" + "派生 …" + "记忆 …" (the 100-sentence list). */
export function splitMeaning(chinese: string): { head: string; sections: MeaningSection[] } {
  const positions = MARKERS.map((m) => chinese.indexOf(m)).filter((i) => i >= 0);
  const headEnd = positions.length ? Math.min(...positions) : chinese.length;
  const head = chinese.slice(0, headEnd).trim();
  const sections: MeaningSection[] = [];
  for (const marker of MARKERS) {
    const at = chinese.indexOf(marker);
    if (at < 0) continue;
    const from = at + marker.length;
    const ends = MARKERS.filter((m) => m !== marker)
      .map((m) => chinese.indexOf(m, from))
      .filter((i) => i >= 0);
    const text = chinese.slice(from, ends.length ? Math.min(...ends) : chinese.length).trim();
    const pieces = marker === "搭配" ? text.split("；") : marker === "派生" ? text.split(/[,，、]/) : [text || " "];
    const count = marker === "记忆" ? 1 : pieces.filter((p) => p.trim() !== "").length;
    sections.push({ caption: CAPTIONS[marker], text, count });
  }
  return { head, sections };
}

const STRIP_SUFFIXES = ["tion", "ment", "ness", "able", "ible", "less", "ful", "ly", "ing", "ed"];

/** The root line of the etymology card: the word without a common suffix, and the hint. */
export function rootHint(word: string): { root: string; hint: string } {
  const w = word.toLowerCase();
  const suffix = STRIP_SUFFIXES.find((s) => w.endsWith(s) && w.length > s.length + 2);
  if (suffix) return { root: w.slice(0, -suffix.length), hint: "去掉 " + suffix + " 后缀后的词根" };
  return { root: w, hint: "未识别到常见词缀" };
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** A section of a word note by its title, as lines of text; null when the note has none. */
export function noteSection(note: string, title: string): string[] | null {
  const t = escapeRegExp(title);
  const forms: RegExp[] = [
    new RegExp(
      `#{2,3}[ \\t]*\\d*\\.?[ \\t]*${t}\\*{0,2}[ \\t]*\\n+([\\s\\S]*?)(?=\\n###|\\n\\*\\*\\n|$(?![\\s\\S]))`,
      "i",
    ),
    new RegExp(`\\*\\*\\d+\\.?[ \\t]*${t}\\*\\*[ \\t]*\\n+([\\s\\S]*?)(?=\\n\\*\\*\\d|$(?![\\s\\S]))`, "i"),
  ];
  for (const re of forms) {
    const m = re.exec(note);
    if (m) {
      const text = m[1].trim().replace(/\n{2,}/g, "\n");
      return text ? text.split("\n") : null;
    }
  }
  return null;
}

function acceptPair(pairs: ExamplePair[], en: string, cn: string): void {
  if (en.length > 5 && /[A-Za-z]/.test(en) && cn !== "" && !pairs.some((p) => p.en === en)) pairs.push({ en, cn });
}

/** Example pairs written in a note's examples section. */
export function notePairs(note: string): ExamplePair[] {
  const head = /(?:^|\n)[ \t]*(?:#{1,3}[ \t]*)?(?:\d+\.?[ \t]*)?(?:\*\*)?[ \t]*(?:\d+\.?[ \t]*)?列举例句[^\n]*\n+/.exec(
    note,
  );
  let section = note;
  if (head) {
    const rest = note.slice(head.index + head[0].length);
    const end = /\n(?:\*{1,2}\d|#{1,3})/.exec(rest);
    section = end ? rest.slice(0, end.index) : rest;
  }
  const pairs: ExamplePair[] = [];
  const re = /(?:[\d*][ \t]*\.?[ \t]*)?([^\n]+?[.。!])[ \t]*[（(]([^）)\n]+)[）)]/g;
  for (const m of section.matchAll(re)) {
    const en = m[1]
      .replace(/[.。!]$/, "")
      .replace(/^[\d*][ \t]*\.?[ \t]*/, "")
      .trim();
    acceptPair(pairs, en, m[2].trim());
  }
  if (!pairs.length) {
    for (const m of section.matchAll(/"([^"\n]+)"[ \t]*[（(]"?([^"）)\n]+)"?[）)]/g))
      acceptPair(pairs, m[1].trim(), m[2].trim());
  }
  return pairs.slice(0, 3);
}

/** The pairs of the "例句" card: the enhancement's, the note's, else the word's own. */
export function detailExamples(
  enhancement: WordEnhancement | null,
  note: string | null,
  word: { english: string; chinese: string; example_en?: string | null; example_cn?: string | null },
): ExamplePair[] {
  if (enhancement?.examples?.length) return enhancement.examples.slice(0, 3);
  if (note) {
    const found = notePairs(note);
    if (found.length) return found;
  }
  if (word.example_en) return [{ en: word.example_en, cn: word.example_cn || word.chinese }];
  return [{ en: word.english, cn: word.chinese }];
}

/** Synonyms named by a dictionary definition ("Synonyms: a, b"). */
export function synonyms(entry: EcdictEntry | null): string[] {
  const text = (entry as { definition?: string } | null)?.definition ?? "";
  const m = /synonyms?:[ \t]*([^.;\n]*)/i.exec(text);
  if (!m) return [];
  return m[1]
    .split(/[,/]/)
    .map((s) => s.trim())
    .filter((s) => s !== "")
    .slice(0, 8);
}

const CONFUSABLE: Record<string, string> = {
  affect: "effect",
  effect: "affect",
  accept: "except",
  except: "accept",
  advice: "advise",
  advise: "advice",
  loose: "lose",
  lose: "loose",
  personal: "personnel",
  personnel: "personal",
  principal: "principle",
  principle: "principal",
  quiet: "quite",
  quite: "quiet",
  than: "then",
  then: "than",
  weather: "whether",
  whether: "weather",
};

export function confusables(word: string, enhancement: WordEnhancement | null, fromHints: string[] = []): string[] {
  if (enhancement?.confusables?.length) return enhancement.confusables;
  const other = CONFUSABLE[word.toLowerCase()];
  if (other) return [other];
  // The memory hints' group of look-alike words, which the "记忆方法" card lists too.
  return fromHints.filter((w) => w.toLowerCase() !== word.toLowerCase());
}

/** The lines of the "记忆方法" card, caption and text. */
export function hintLines(hints: MnemonicHints | null): [string, string][] {
  if (!hints) return [];
  const lines: [string, string][] = [];
  if (hints.homophone) lines.push(["谐音/词源", hints.homophone]);
  if (hints.rootAnalysis) {
    lines.push(["词根拆解", hints.rootAnalysis]);
    if (hints.derivatives && hints.derivatives.length > 1) lines.push(["串记", hints.derivatives.join(" → ")]);
  }
  if (hints.stripHint) lines.push(["构词提示", hints.stripHint]);
  if (hints.confusing?.length) lines.push(["易混词", hints.confusing.join("、")]);
  return lines;
}

/** The note's memory-aid lines that the hint lines do not already say (both can come from the same tables). */
export function extraAidLines(aid: string[] | null, lines: [string, string][]): string[] {
  const said = new Set(lines.flatMap(([caption, text]) => [text.trim(), `${caption}：${text}`.trim()]));
  return (aid ?? []).filter((line) => line.trim() && !said.has(line.trim()));
}

/** The word id of the address, or 0. */
export function wordIdOf(search: string): number {
  const id = Number(new URLSearchParams(search).get("id"));
  return Number.isInteger(id) && id > 0 ? id : 0;
}
