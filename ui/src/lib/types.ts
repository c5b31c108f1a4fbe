// The records the core sends are declared in core/runtime/records.decl and generated into
// ./records; the screens import them from here, beside the UI's own types below.
import type { AlgorithmOrNone, DueWord, Word } from "./records";

export * from "./records";

/**
 * An entry as the review screens read it: a word of the due queue (answered before or new) or
 * of the special review queue; the review columns are there only for words that have them.
 */
export type ReviewEntry = Word & Partial<Omit<DueWord, "algorithm">> & { algorithm?: AlgorithmOrNone | null };
