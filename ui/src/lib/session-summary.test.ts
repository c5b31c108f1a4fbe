import { describe, expect, it } from "vitest";
import {
  addAnswer,
  dropLastAnswer,
  duration,
  parseTally,
  startTally,
  summarize,
  type Snapshot,
} from "./session-summary";

const achievement = (id: string) => ({ id, name: id, icon: "", desc: "", earned: true });
const snap = (over: Partial<Snapshot> = {}): Snapshot => ({
  todayCorrect: 3,
  todayReviewed: 10,
  xp: 40,
  earned: ["first_import", "first_review"],
  dueCount: 0,
  ...over,
});

function visit() {
  let t = startTally(1_000);
  t = addAnswer(t, { id: 1, english: "apple", right: true, again: false });
  t = addAnswer(t, { id: 2, english: "pear", right: false, again: true });
  t = addAnswer(t, { id: 3, english: "plum", right: false, again: true });
  // the second pass: pear answered well, plum missed again
  t = addAnswer(t, { id: 2, english: "pear", right: true, again: false });
  t = addAnswer(t, { id: 3, english: "plum", right: false, again: true });
  return t;
}

describe("session summary", () => {
  it("counts the visit: answers, words to practise again by their last answer, time", () => {
    const f = summarize(visit(), snap(), snap({ todayReviewed: 15, todayCorrect: 5 }), [], 126_000);
    expect(f).toMatchObject({ answered: 5, correct: 2, again: ["plum"], seconds: 125, xp: 0, dueLeft: 0 });
  });

  it.each<[string, Snapshot | null, Snapshot | null, number]>([
    ["the day's counter when it grew by exactly this visit", snap(), snap({ todayReviewed: 15, todayCorrect: 7 }), 4],
    ["never more than the answers", snap(), snap({ todayReviewed: 15, todayCorrect: 99 }), 5],
    ["the screen's own verdicts when the day rolled over", snap(), snap({ todayReviewed: 5, todayCorrect: 1 }), 2],
    ["the screen's own verdicts without snapshots", null, null, 2],
  ])("correct answers: %s", (_, before, after, correct) => {
    expect(summarize(visit(), before, after, [], 2_000).correct).toBe(correct);
  });

  it("lists only achievements earned during the visit, and the points gained", () => {
    const all = ["first_import", "first_review", "today_checkin"].map(achievement);
    const after = snap({ earned: ["first_import", "first_review", "today_checkin"], xp: 48, dueCount: 7 });
    const f = summarize(visit(), snap(), after, all, 2_000);
    expect(f.achievements.map((a) => a.id)).toEqual(["today_checkin"]);
    expect(f).toMatchObject({ xp: 8, dueLeft: 7 });
    // without the snapshot of the start nothing can be called new
    expect(summarize(visit(), null, after, all, 2_000).achievements).toEqual([]);
  });

  it("an answer taken back leaves the tally", () => {
    const t = dropLastAnswer(visit());
    expect(summarize(t, null, null, [], 1_000)).toMatchObject({ answered: 4, again: ["plum"] });
    expect(summarize(dropLastAnswer(t), null, null, [], 1_000).again).toEqual(["pear", "plum"]);
  });

  it.each([
    [0, "0 秒"],
    [42, "42 秒"],
    [65, "1 分 05 秒"],
    [3725, "1 小时 02 分"],
  ])("duration %i s reads %s", (s, text) => {
    expect(duration(s)).toBe(text);
  });

  it("reads a stored tally back, refusing other shapes", () => {
    const t = visit();
    expect(parseTally(JSON.parse(JSON.stringify(t)))).toEqual(t);
    expect(parseTally({ startedAt: 1, answers: [{ id: "x" }] })).toBeNull();
    expect(parseTally(null)).toBeNull();
  });
});
