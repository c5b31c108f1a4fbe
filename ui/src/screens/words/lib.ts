// Pure logic of the library screen: level names and colours, the saved level selection, the
// status filter and the sort choices.
import type { LibraryWord } from "../../lib/types";

const LEVEL_NAMES: Record<string, string> = {
  cet4: "CET-4 四级",
  cet6: "CET-6 六级",
  toefl: "托福",
  gre: "GRE",
  gaokao: "高考英语",
  zhongkao: "中考英语",
  coca_freq: "COCA 词频",
  oxford_3000: "牛津 3000",
  oxford_a1: "牛津 A1",
  oxford_a2: "牛津 A2",
  oxford_b1: "牛津 B1",
  oxford_b2: "牛津 B2",
  primary_school: "小学英语",
  taiwan_highschool: "台湾高中",
  ielts: "雅思 IELTS",
  npee: "考研英语",
  tem4: "专四专八",
  gaokao_sentence: "100句子·高考词汇",
  gaokao_100sentences: "100句子·高考词汇",
  frequency: "COCA 词频",
  custom: "自定义",
};

/** The display name of a level, or the level itself when the table has none. */
export function levelName(level: string | null | undefined): string {
  const raw = level ?? "";
  return Object.prototype.hasOwnProperty.call(LEVEL_NAMES, raw) ? LEVEL_NAMES[raw] : raw;
}

/** The name of a catalogue file: the level of its base name, else the catalogue's own name. */
export function listName(filename: string, displayName: string): string {
  const base = filename.replace(/\.json$/, "");
  return Object.prototype.hasOwnProperty.call(LEVEL_NAMES, base) ? LEVEL_NAMES[base] : displayName;
}

const LEVEL_TONES: Record<string, string> = {
  cet4: "bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300",
  cet6: "bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300",
  ielts: "bg-green-100 text-green-700 dark:bg-green-900/40 dark:text-green-300",
  toefl: "bg-orange-100 text-orange-700 dark:bg-orange-900/40 dark:text-orange-300",
  gre: "bg-purple-100 text-purple-700 dark:bg-purple-900/40 dark:text-purple-300",
};

export function levelTone(level: string | null | undefined): string {
  return LEVEL_TONES[level ?? ""] ?? "bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300";
}

/** The saved selection: split on ",", trimmed, empties dropped. */
export function parseLevels(saved: string | null | undefined): string[] {
  return (saved ?? "")
    .split(",")
    .map((s) => s.trim())
    .filter((s) => s !== "");
}

export function toggleLevel(selected: string[], level: string): string[] {
  return selected.includes(level) ? selected.filter((l) => l !== level) : [...selected, level];
}

export type StatusFilter = "all" | "learned" | "new" | "paused";

/** A word a scheduler took out of reviewing (blocked or suspended) until the learner resumes it. */
export function isPaused(w: { is_blocked?: number | null; phase?: string | null }): boolean {
  return w.is_blocked === 1 || w.phase === "suspended";
}

export function filterByStatus(rows: LibraryWord[], status: StatusFilter): LibraryWord[] {
  if (status === "learned") return rows.filter((w) => w.is_learned === 1);
  if (status === "new") return rows.filter((w) => w.is_learned !== 1);
  if (status === "paused") return rows.filter(isPaused);
  return rows;
}

/** Rows whose English or Chinese holds the search text (letter case ignored). */
export function searchRows(rows: LibraryWord[], text: string): LibraryWord[] {
  const needle = text.trim().toLowerCase();
  if (!needle) return rows;
  return rows.filter(
    (w) => w.english.toLowerCase().includes(needle) || (w.chinese ?? "").toLowerCase().includes(needle),
  );
}

export const SORTS: [string, string][] = [
  ["default", "未学在前 · 默认"],
  ["frequency", "词频 ↑ 高频优先"],
  ["english", "字母序 A→Z"],
  ["mastery", "掌握度"],
  ["import_time", "最近导入"],
  ["random", "随机"],
];

export function knownSort(value: string | null | undefined): string {
  return SORTS.some(([v]) => v === value) ? (value as string) : "default";
}

/** The text of the level deletion's confirmation. */
export function deleteLevelText(name: string, count: number): string {
  return "将删除「" + name + "」的全部" + " " + count + " 个单词，此操作不可撤销。";
}

/** The notice after a list import. */
export function importNotice(
  outcome: { success: boolean; count: number } | null,
  filename: string,
): { kind: "success" | "info" | "error"; text: string } {
  if (!outcome) return { kind: "error", text: "导入失败，请检查词库文件是否存在" };
  if (!outcome.success) return { kind: "error", text: "导入失败：词库文件 " + filename + " 可能不存在或格式错误" };
  if (outcome.count > 0) return { kind: "success", text: "已导入 " + outcome.count + " 个单词" };
  return { kind: "info", text: "词库已存在，无需重复导入" };
}

/** Rows rendered at first and added per step as the list scrolls, so a long list shows at once. */
export const ROW_STEP = 100;

/** Text fields and selects of the word screens. */
export const INPUT =
  "rounded-xl border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-600 dark:bg-slate-900 dark:text-slate-100";
