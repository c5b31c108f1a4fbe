// Sentence cards from the words of the 100-sentence list.
import type { Word } from "../../lib/types";

export const SENTENCE_LEVEL = "gaokao_100sentences";
export const MAX_TAGS = 8;

export interface KeyWord {
  id: number;
  word: string;
  def: string;
}

export interface SentenceCard {
  en: string;
  cn: string;
  words: KeyWord[];
}

/** Words with both example sentences, grouped by the first 50 characters of the English one. */
export function buildCards(words: Word[]): SentenceCard[] {
  const cards = new Map<string, SentenceCard>();
  for (const w of words) {
    if (!w.example_en || !w.example_cn) continue;
    const key = w.example_en.slice(0, 50);
    let card = cards.get(key);
    if (!card) {
      card = { en: w.example_en, cn: w.example_cn, words: [] };
      cards.set(key, card);
    }
    card.words.push({ id: w.id, word: w.english, def: (w.chinese ?? "").slice(0, 80) });
  }
  return [...cards.values()];
}
