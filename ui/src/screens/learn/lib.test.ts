import { describe, expect, it } from "vitest";
import { afterAnswer, parseLearnBack, passView, type LearnCategory } from "./lib";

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
