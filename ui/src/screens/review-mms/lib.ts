// The MMS review screen's way back from a word's details: the whole visit, kept in the
// temporary store while the details are on show.
import type { Snapshot, Tally } from "../../lib/session-summary";
import { parseTally } from "../../lib/session-summary";
import type { WrongWordQueue } from "../../lib/types";

export const MMS_BACK_KEY = "review_mms_back";

export interface MmsBack<T> {
  entries: T[];
  queue: WrongWordQueue | null;
  pos: number;
  flipped: boolean;
  tally: Tally;
  before: Snapshot | null;
}

/** The stored visit, or null when there is none or it does not have the right shape. */
export function parseMmsBack<T>(text: string | null): MmsBack<T> | null {
  if (!text) return null;
  try {
    const v = JSON.parse(text) as Partial<MmsBack<unknown>> | null;
    if (!v || typeof v !== "object" || !Array.isArray(v.entries) || v.entries.length === 0) return null;
    if (!v.entries.every((e) => !!e && typeof e === "object" && typeof (e as { id?: unknown }).id === "number"))
      return null;
    const pos = typeof v.pos === "number" && Number.isInteger(v.pos) && v.pos >= 0 ? v.pos : null;
    const tally = parseTally(v.tally);
    if (pos === null || pos > v.entries.length || !tally) return null;
    return {
      entries: v.entries as T[],
      queue: v.queue && typeof v.queue === "object" ? v.queue : null,
      pos,
      flipped: v.flipped === true,
      tally,
      before: v.before && typeof v.before === "object" ? (v.before as Snapshot) : null,
    };
  } catch {
    return null;
  }
}
