// What the classic and the MMS review screens load alike: the due queue and the speech setting.
import { invoke } from "../../lib/core";
import { useLoad } from "../../lib/load";
import type { ReviewEntry } from "../../lib/types";

/** The due queue; a failure reads as an empty one. */
export async function loadDue(): Promise<ReviewEntry[]> {
  const list = await invoke("due").catch(() => []);
  return Array.isArray(list) ? list : [];
}

/** Whether each entry is spoken as it comes up: off until the setting is read, and when it cannot be. */
export function useAutoPlay(): boolean {
  return useLoad(() => invoke("getSettings"), []).data?.auto_play_tts === true;
}
