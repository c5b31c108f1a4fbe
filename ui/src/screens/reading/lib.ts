// Pure logic of the new-words screen.

/** The difficulty badge of a word: L1 to L10 by its length. */
export function wordLevel(word: string): number {
  return Math.min(10, Math.max(1, Math.ceil(word.length / 1.5)));
}
