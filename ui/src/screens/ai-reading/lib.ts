// Pure logic of the reading comprehension screen.
import type { ReadingQuestion } from "../../lib/types";

export type Level = "cet4" | "cet6" | "ielts" | "gre";

export const LEVELS: readonly { value: Level; label: string }[] = [
  { value: "cet4", label: "四级" },
  { value: "cet6", label: "六级" },
  { value: "ielts", label: "雅思" },
  { value: "gre", label: "GRE" },
];

export function levelLabel(level: Level): string {
  return LEVELS.find((l) => l.value === level)?.label ?? level;
}

export const LETTERS = ["A", "B", "C", "D", "E", "F"];

/** Questions whose selection equals the right answer. */
export function score(questions: readonly ReadingQuestion[], selected: readonly (string | undefined)[]): number {
  return questions.reduce((n, q, i) => n + (selected[i] !== undefined && selected[i] === q.answer ? 1 : 0), 0);
}

export function answeredCount(selected: readonly (string | undefined)[], total: number): number {
  let n = 0;
  for (let i = 0; i < total; i++) if (selected[i] !== undefined) n++;
  return n;
}

export function verdict(right: number, total: number): string {
  if (total > 0 && right === total) return "全对！";
  if (right * 2 >= total) return "不错！";
  return "再读一遍文章试试";
}

/** How an option is shown after submission. */
export type OptionState = "right" | "wrong" | "plain";

export function optionState(
  q: ReadingQuestion,
  option: string,
  chosen: string | undefined,
  submitted: boolean,
): OptionState {
  if (!submitted) return "plain";
  if (option === q.answer) return "right";
  if (option === chosen) return "wrong";
  return "plain";
}
