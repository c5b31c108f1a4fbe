// Cloze items: the sentence split at its blanks, grading and the session's score.

export interface ClozeItem {
  bank: string;
  display: string;
  words: string[];
  cn?: string;
}

/** The banks shipped with the program, in the order of the list. */
export const BANKS: readonly { id: string; label: string }[] = [
  { id: "gaokao", label: "高考英语" },
  { id: "cet4", label: "CET-4 四级" },
  { id: "cet6", label: "CET-6 六级" },
  { id: "npee", label: "考研英语" },
  { id: "ielts", label: "雅思" },
  { id: "toefl", label: "托福" },
  { id: "gre", label: "GRE" },
  { id: "coca_freq", label: "COCA 词频" },
  { id: "oxford_3000", label: "牛津 3000" },
];

export const BLANK = "_____";

/** The text around the blanks: n blanks give n + 1 parts. */
export function splitDisplay(display: string): string[] {
  return display.split(BLANK);
}

/** The sentence as read aloud: every blank is a pause. */
export function spokenText(display: string): string {
  return display.split(BLANK).join("...");
}

/** Answer i is right when, trimmed and in lower case, it equals words[i] in lower case. */
export function gradeAnswers(answers: string[], words: string[]): boolean[] {
  return words.map((w, i) => (answers[i] ?? "").trim().toLowerCase() === w.toLowerCase());
}

export function totalBlanks(items: ClozeItem[]): number {
  return items.reduce((sum, item) => sum + item.words.length, 0);
}

export function rateOf(score: number, total: number): number {
  return total > 0 ? Math.round((score / total) * 100) : 0;
}

/** Items of a fetched bank file; anything that is not a list of items gives none. */
export function itemsOf(data: unknown): ClozeItem[] {
  if (!Array.isArray(data)) return [];
  return data.filter(
    (item): item is ClozeItem =>
      !!item &&
      typeof item.display === "string" &&
      Array.isArray(item.words) &&
      item.words.every((w: unknown) => typeof w === "string"),
  );
}

export function shuffled<T>(items: T[], random: () => number = Math.random): T[] {
  const out = [...items];
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}
