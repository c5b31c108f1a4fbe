// Grading and figures of the quiz screen.
import type { QuizMode, QuizQuestion } from "../../lib/types";

export const COUNTS = [5, 10, 20, 50] as const;

export const MODES: readonly { mode: QuizMode; title: string; desc: string; badge: string; heading: string }[] = [
  { mode: "choice", title: "选择题", desc: "看英文，选择正确中文释义。", badge: "选择题", heading: "选择正确释义" },
  {
    mode: "spelling",
    title: "拼写测试",
    desc: "看中文释义，输入英文单词。",
    badge: "拼写",
    heading: "根据中文拼写英文",
  },
  { mode: "listening", title: "听写模式", desc: "先听发音，再拼出英文。", badge: "听写", heading: "听音拼写英文" },
];

export function modeInfo(mode: QuizMode) {
  return MODES.find((m) => m.mode === mode) ?? MODES[0];
}

export interface Answer {
  right: boolean;
  /** What the learner answered, as logged in the wrong-word book. */
  text: string;
  /** The option chosen (choice questions). */
  chosen?: number;
}

/** A choice answer: right when the chosen option is the question's answer. */
export function gradeChoice(q: QuizQuestion, optionId: number): Answer {
  const option = q.options.find((o) => o.id === optionId);
  return { right: optionId === q.correct_id, text: option ? option.text : "未选择", chosen: optionId };
}

/** A typed answer: case and surrounding blanks do not matter; inner spaces and punctuation do. */
export function gradeTyped(q: QuizQuestion, input: string): Answer {
  const given = input.trim();
  const expected = (q.english || q.correct || "").trim().toLowerCase();
  return { right: given.toLowerCase() === expected, text: given };
}

export function percentOf(correct: number, total: number): number {
  return total > 0 ? Math.round((correct / total) * 100) : 0;
}

export function progressOf(index: number, total: number): number {
  return total > 0 ? Math.round(((index + 1) / total) * 100) : 0;
}

/** The option a digit key picks (1 is the first), if there is one. */
export function optionForKey(q: QuizQuestion, key: string): number | undefined {
  if (!/^[1-9]$/.test(key)) return undefined;
  return q.options[Number(key) - 1]?.id;
}
