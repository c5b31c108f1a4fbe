// Pure pieces of the settings screen: reading the number fields, where pasted text goes,
// file names, reading chosen files (UTF-8, else GB 18030), and the texts of the notices.

/** A typed whole number as stored: 0, an empty field or text gives the fallback. */
export function wholeOr(text: string, fallback: number): number {
  const n = Math.trunc(Number(text));
  return text.trim() === "" || !Number.isFinite(n) || n === 0 ? fallback : n;
}

/** The speech rate: 0, empty or text gives 1. */
export function rateOr(text: string): number {
  const n = Number(text);
  return text.trim() === "" || !Number.isFinite(n) || n === 0 ? 1 : n;
}

export type ImportKind = "csv" | "json" | "anki";

/** Where pasted text goes: JSON when it starts like JSON, Anki TSV when it holds a tab, else CSV. */
export function pasteKind(text: string): ImportKind {
  const t = text.trim();
  if (t.startsWith("[") || t.startsWith("{")) return "json";
  return t.includes("\t") ? "anki" : "csv";
}

/** The level tag to send: an emptied field means "custom". */
export function levelTag(text: string): string {
  return text.trim() === "" ? "custom" : text.trim();
}

export function utcDate(now: Date): string {
  return now.toISOString().slice(0, 10);
}

export interface SavedFile {
  name: string;
  type: string;
}

export function backupFile(now: Date): SavedFile {
  return { name: `vocab-backup-${utcDate(now)}.json`, type: "application/json" };
}

export function exportFile(kind: ImportKind, now: Date): SavedFile {
  const date = utcDate(now);
  if (kind === "csv") return { name: `vocab-${date}.csv`, type: "text/csv;charset=utf-8" };
  if (kind === "json") return { name: `vocab-${date}.json`, type: "application/json;charset=utf-8" };
  return { name: `vocab-anki-${date}.tsv`, type: "text/tab-separated-values;charset=utf-8" };
}

/**
 * The text of a chosen file: UTF-8 (a byte-order mark dropped), or GB 18030 when the bytes are
 * not valid UTF-8, as spreadsheet programs on Chinese Windows save CSV.
 */
export function decodeFileBytes(bytes: Uint8Array): string {
  try {
    return new TextDecoder("utf-8", { fatal: true, ignoreBOM: false }).decode(bytes);
  } catch {
    return new TextDecoder("gb18030").decode(bytes);
  }
}

export const KIND_LABEL: Record<ImportKind, string> = { csv: "CSV", json: "JSON", anki: "ANKI" };

export interface ImportCounts {
  count: number;
  skipped?: number;
  unreadable?: number;
}

/** What was skipped, after the notice's own text; empty when nothing was. */
export function skippedNote(r: ImportCounts): string {
  const parts: string[] = [];
  if (r.skipped) parts.push(`${r.skipped} 个已存在`);
  if (r.unreadable) parts.push(`${r.unreadable} 行无法读取`);
  return parts.length ? `（跳过：${parts.join("，")}）` : "";
}

export function fileImportNotice(kind: ImportKind, r: ImportCounts): string {
  return `${KIND_LABEL[kind]} 导入完成：新增 ${r.count} 个单词${skippedNote(r)}`;
}

export function backupNotice(wordCount: number, size: number): string {
  return `备份成功：${wordCount} 个单词，${Math.round(size / 1024)}KB`;
}

/** An instant as local date and time, "2026-03-01 15:04". */
export function localDateTime(iso: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/** The study scope as a set of levels, and back as the stored comma list. */
export function scopeLevels(stored: string): string[] {
  return stored
    .split(",")
    .map((s) => s.trim())
    .filter((s) => s !== "");
}

export function toggleLevel(stored: string, level: string): string {
  const set = scopeLevels(stored);
  const next = set.includes(level) ? set.filter((l) => l !== level) : [...set, level];
  return next.join(",");
}

export const SORTS: readonly [string, string][] = [
  ["default", "未学在前 · 默认"],
  ["frequency", "词频 ↑ 高频优先"],
  ["english", "字母序 A→Z"],
  ["mastery", "掌握度 · 未学在前"],
  ["import_time", "最近导入优先"],
  ["random", "随机"],
];

export const PASTE_PLACEHOLDER = 'CSV: english,chinese\napple,苹果\n\nJSON: [{"english":"apple","chinese":"苹果"}]';
