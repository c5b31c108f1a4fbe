// Keeps the tally of a card screen's visit and, when the visit ends, the figures of its summary.
import { useEffect, useRef, useState } from "preact/hooks";
import { invoke } from "../lib/core";
import {
  addAnswer,
  dropLastAnswer,
  startTally,
  summarize,
  type Snapshot,
  type SummaryFigures,
  type Tally,
} from "../lib/session-summary";
import type { Achievement } from "../lib/types";

/** The day's counters and the achievements as they stand; null when either cannot be read. */
async function snapshot(): Promise<{ snap: Snapshot; achievements: Achievement[] } | null> {
  try {
    const [stats, earned] = await Promise.all([invoke("stats"), invoke("achievements")]);
    const achievements = Array.isArray(earned?.achievements) ? earned.achievements : [];
    return {
      snap: {
        todayCorrect: stats?.today_correct ?? 0,
        todayReviewed: stats?.today_reviewed ?? 0,
        xp: earned?.xp ?? 0,
        earned: achievements.filter((a) => a.earned).map((a) => a.id),
        dueCount: stats?.due_count ?? 0,
      },
      achievements,
    };
  } catch {
    return null;
  }
}

/** What a visit keeps across a detour: the tally and the snapshot taken at its start. */
export interface TallyRecord {
  tally: Tally;
  before: Snapshot | null;
}

export interface SessionTally extends TallyRecord {
  add: (answer: Tally["answers"][number]) => void;
  /** The last answer was taken back. */
  dropLast: () => void;
  /** Starts a new visit (a further group of cards on the same screen). */
  restart: () => void;
}

/** The visit's tally, with the snapshot of the day taken when it starts (or as it was restored). */
export function useSessionTally(restored: TallyRecord | null = null): SessionTally {
  const [tally, setTally] = useState<Tally>(() => restored?.tally ?? startTally(Date.now()));
  const [before, setBefore] = useState<Snapshot | null>(restored?.before ?? null);
  const [round, setRound] = useState(0);

  useEffect(() => {
    if (restored && round === 0) return;
    let live = true;
    void snapshot().then((s) => {
      if (live) setBefore(s?.snap ?? null);
    });
    return () => {
      live = false;
    };
  }, [round]);

  return {
    tally,
    before,
    add: (answer) => setTally((t) => addAnswer(t, answer)),
    dropLast: () => setTally((t) => dropLastAnswer(t)),
    restart: () => {
      setTally(startTally(Date.now()));
      setBefore(null);
      setRound((r) => r + 1);
    },
  };
}

/** The summary of the visit once it has finished and the day's counters after it were read. */
export function useSummary(finished: boolean, record: TallyRecord): SummaryFigures | null {
  const [figures, setFigures] = useState<SummaryFigures | null>(null);
  const latest = useRef(record);
  latest.current = record;
  useEffect(() => {
    setFigures(null);
    if (!finished) return;
    let live = true;
    const endedAt = Date.now();
    void snapshot().then((s) => {
      if (!live) return;
      const { tally, before } = latest.current;
      setFigures(summarize(tally, before, s?.snap ?? null, s?.achievements ?? [], endedAt));
    });
    return () => {
      live = false;
    };
  }, [finished]);
  return figures;
}
