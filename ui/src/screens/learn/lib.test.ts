import { describe, expect, it } from "vitest";
import type { NewWordAllowance } from "../../lib/types";
import {
  afterAnswer,
  dayCounts,
  emptyReason,
  furtherGroup,
  learnBackTally,
  parseLearnBack,
  passView,
  type LearnCategory,
} from "./lib";

const words = (n: number) => Array.from({ length: n }, (_, i) => ({ id: i + 1 }));

/** Answers the cards in turn and describes each card shown afterwards: "w3" or "r1:w3 1/2". */
function run(cardCount: number, answers: LearnCategory[]): string[] {
  const cards = words(cardCount);
  let repractice: { id: number }[] = [];
  let pos = 0;
  const trail: string[] = [];
  for (const category of answers) {
    ({ repractice, pos } = afterAnswer(cards, repractice, pos, category));
    const view = passView(cards, repractice, pos);
    trail.push(
      view.kind === "done"
        ? "done"
        : view.repractice
          ? `r:w${view.card.id} ${view.index + 1}/${view.total}`
          : `w${view.card.id}`,
    );
  }
  return trail;
}

describe("re-practice pass", () => {
  it.each<[string, number, LearnCategory[], string[]]>([
    [
      "forget, familiar, uncertain, then familiar and uncertain in the second pass",
      3,
      ["forget", "familiar", "uncertain", "familiar", "uncertain"],
      ["w2", "w3", "r:w1 1/2", "r:w3 1/1", "done"],
    ],
    ["all sure: no second pass", 2, ["mastered", "familiar"], ["w2", "done"]],
    // The second pass is the last: a word still unsure there ends the visit.
    ["forgotten again in the second pass", 1, ["forget", "forget"], ["r:w1 1/1", "done"]],
    [
      "unsure twice in the second pass moves on",
      2,
      ["forget", "uncertain", "uncertain", "uncertain"],
      ["w2", "r:w1 1/2", "r:w2 2/2", "done"],
    ],
  ])("%s", (_name, count, answers, trail) => {
    expect(run(count, answers)).toEqual(trail);
  });

  it("a sure answer on an earlier card drops it from the list", () => {
    const cards = words(3);
    const after = afterAnswer(cards, [cards[0]], 0, "familiar");
    expect(after).toEqual({ repractice: [], pos: 1 });
  });
});

describe("parseLearnBack", () => {
  it.each([
    ['{"index":2,"flipped":true}', { index: 2, flipped: true, session: null }],
    ['{"index":0,"flipped":false}', { index: 0, flipped: false, session: null }],
    ['{"index":-1,"flipped":true}', { index: null, flipped: true, session: null }],
    ['{"index":"3","flipped":true}', { index: null, flipped: true, session: null }],
    [
      '{"index":3,"flipped":true,"session":{"cards":[{"id":7},{"id":8}],"repractice":[{"id":7}]}}',
      { index: 3, flipped: true, session: { cards: [{ id: 7 }, { id: 8 }], repractice: [{ id: 7 }] } },
    ],
    // A session whose lists are not lists of cards is dropped; the position stays.
    [
      '{"index":1,"flipped":true,"session":{"cards":[1,2],"repractice":[]}}',
      { index: 1, flipped: true, session: null },
    ],
    ["not json", null],
    [null, null],
  ])("%j", (text, expected) => {
    expect(parseLearnBack(text)).toEqual(expected);
  });
});

const allowance = (over: Partial<NewWordAllowance>): NewWordAllowance => ({
  daily: 20,
  started_today: 20,
  extra: 0,
  allowance: 0,
  remaining: 300,
  ...over,
});

describe("the day's limit", () => {
  it.each<[string, NewWordAllowance | null, "day" | "library", string | null]>([
    ["allowance used up, words left", allowance({}), "day", "再学一组"],
    ["allowance left (cards skipped)", allowance({ allowance: 4, started_today: 16 }), "library", "继续学习"],
    ["no new word left", allowance({ remaining: 0 }), "library", null],
    ["allowance unreadable", null, "library", null],
  ])("%s", (_, a, reason, further) => {
    expect(emptyReason(a)).toBe(reason);
    expect(furtherGroup(a)?.label ?? null).toBe(further);
  });

  it("shows the day's counts, extra groups included", () => {
    const day = { todayCorrect: 12, todayReviewed: 30, xp: 0, earned: [], dueCount: 18 };
    expect(dayCounts(allowance({ extra: 20, started_today: 40 }), day)).toEqual([
      "今日新词 40 / 40",
      "今日复习 30 · 答对 12",
      "待复习 18",
    ]);
    expect(dayCounts(null, null)).toEqual([]);
  });

  it("keeps the visit's answers with the way back", () => {
    const tally = { startedAt: 3, answers: [{ id: 1, english: "law", right: true, again: false }] };
    expect(learnBackTally(JSON.stringify({ index: 1, flipped: true, tally, before: null }))).toEqual({
      tally,
      before: null,
    });
    expect(learnBackTally('{"index":1}')).toBeNull();
  });
});
