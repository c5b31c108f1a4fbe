// Text helpers shared by the card screens and the dashboard.

/** Lays out a Chinese definition: collocations, derived words and memory hints on lines of their own. */
export function formatMeaning(text: string | null | undefined): string {
  if (!text) return "";
  return text.split(" 搭配 ").join("\n搭配：").split(" 派生 ").join("\n派生词：").split(" 记忆 ").join("\n记忆：");
}

/** Frequency score 1-100 from a BNC rank; null when the word has no rank. */
export function bncScore(rank: number | null | undefined): number | null {
  if (!rank || !(rank > 0)) return null;
  return Math.max(1, Math.min(100, Math.round(100 * (1 - Math.log10(rank) / 5))));
}

export interface TextPart {
  text: string;
  hit: boolean;
}

/** Splits `text` around every occurrence of `word`, ignoring letter case. */
export function highlightParts(text: string, word: string): TextPart[] {
  if (!word) return [{ text, hit: false }];
  const pattern = new RegExp(word.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "gi");
  const parts: TextPart[] = [];
  let last = 0;
  for (const match of text.matchAll(pattern)) {
    const at = match.index ?? 0;
    if (at > last) parts.push({ text: text.slice(last, at), hit: false });
    parts.push({ text: match[0], hit: true });
    last = at + match[0].length;
  }
  if (last < text.length) parts.push({ text: text.slice(last), hit: false });
  return parts;
}

/** Tailwind text size for a meaning shown large, stepping down for long texts. */
export function meaningSize(text: string): string {
  if (text.length > 30) return "text-base";
  if (text.length > 15) return "text-lg";
  return "text-2xl";
}

const POS_NAMES: Record<string, string> = {
  a: "冠词",
  c: "连词",
  d: "限定词",
  e: "存在句 there",
  i: "介词",
  j: "形容词",
  m: "数词",
  n: "名词",
  p: "代词",
  r: "副词",
  t: "不定式 to",
  u: "感叹词",
  v: "动词",
  x: "否定词",
};

/** The dictionary's part-of-speech shares ("n:34/j:33/v:33") in words: "名词 34% · 形容词 33% · 动词 33%". */
export function posShares(pos: string | null | undefined): string {
  const parts = (pos ?? "")
    .split("/")
    .map((p) => p.trim().split(":"))
    .filter(([code, share]) => code && share !== undefined && /^\d+$/.test(share.trim()));
  if (!parts.length) return pos ?? "";
  return parts.map(([code, share]) => `${POS_NAMES[code.trim()] ?? code.trim()} ${share.trim()}%`).join(" · ");
}
