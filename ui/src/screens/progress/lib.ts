// Pure helpers of the progress screen: word-list labels, the 90-day calendar strip and the
// daily report's light Markdown.
import type { CalendarDay } from "../../lib/types";

const LEVEL_LABELS: Record<string, string> = {
  frequency: "COCA 词频",
  coca_freq: "COCA 词频",
  cet4: "CET-4 四级",
  cet6: "CET-6 六级",
  gre: "GRE",
  toefl: "托福",
  oxford_a1: "牛津 A1",
  oxford_a2: "牛津 A2",
  oxford_b1: "牛津 B1",
  oxford_b2: "牛津 B2",
  oxford_3000: "牛津 3000",
  ielts: "雅思",
  gaokao: "高考英语",
  zhongkao: "中考英语",
  npee: "考研英语",
  tem4: "专四专八",
  primary_school: "小学英语",
  custom: "自定义",
};

/** The label of a word list; an unknown key is shown as it is, an empty one as `empty`. */
export function levelLabel(level: string | null | undefined, empty = ""): string {
  if (!level) return empty;
  return LEVEL_LABELS[level] ?? level;
}

/** YYYY-MM-DD of a local date. */
export function localKey(d: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

export interface CalendarCell {
  date: string;
  reviewed: number;
  today: boolean;
  month: number;
  day: number;
  /** Whether the cell carries its month/day label. */
  labelled: boolean;
}

/** The `count` local days ending today, oldest first, with the answer's counts by date. */
export function calendarCells(answer: readonly CalendarDay[], now: Date, count = 90): CalendarCell[] {
  const byDate = new Map(answer.map((d) => [d.date, d.reviewed ?? 0]));
  const cells: CalendarCell[] = [];
  for (let i = 0; i < count; i++) {
    const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - (count - 1 - i));
    const date = localKey(d);
    cells.push({
      date,
      reviewed: byDate.get(date) ?? 0,
      today: i === count - 1,
      month: d.getMonth() + 1,
      day: d.getDate(),
      labelled: d.getDate() === 1 || d.getDay() === 1 || i % 7 === 0,
    });
  }
  return cells;
}

/** Days of the answer with reviews, and the run of such days ending today. */
export function calendarFigures(answer: readonly CalendarDay[], cells: readonly CalendarCell[]) {
  const studied = answer.filter((d) => (d.reviewed ?? 0) > 0).length;
  let streak = 0;
  for (let i = cells.length - 1; i >= 0 && cells[i].reviewed > 0; i--) streak++;
  return { studied, streak };
}

/** Height of a day's bar: in proportion to the busiest day, between 3 and 44 units. */
export function barHeight(reviewed: number, busiest: number): number {
  return Math.max(3, Math.min(44, Math.round((44 * reviewed) / Math.max(1, busiest))));
}

export type ReportLine = { kind: "heading" | "bullet" | "text"; text: string };

/** The daily report's lines: headings, bullets and plain paragraphs; empty lines dropped. */
export function reportLines(report: string): ReportLine[] {
  const out: ReportLine[] = [];
  for (const raw of report.split("\n")) {
    if (!raw.trim()) continue;
    if (raw.startsWith("#") || raw.startsWith("**"))
      out.push({ kind: "heading", text: raw.replace(/[#*]/g, "").trim() });
    else if (/^[-*] /.test(raw)) out.push({ kind: "bullet", text: raw.slice(2) });
    else out.push({ kind: "text", text: raw });
  }
  return out;
}

/** Percentage correct of the week, 0 when nothing was correct. */
export function weekAccuracy(correct: number, reviewed: number): number {
  return correct > 0 && reviewed > 0 ? Math.round((100 * correct) / reviewed) : 0;
}
