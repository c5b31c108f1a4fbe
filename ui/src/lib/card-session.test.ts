import { describe, expect, it } from "vitest";
import { SESSION_START, sessionView, step, type SessionEvent } from "./card-session";

const CARDS = ["apple", "pear", "plum"];

function run(events: SessionEvent[], cards: readonly string[] | null = CARDS) {
  const state = events.reduce(step, SESSION_START);
  const view = sessionView(cards, state);
  return { pos: state.pos, flipped: state.flipped, busy: state.busy, ...view };
}

const answered: SessionEvent[] = ["turn", "send", "recorded"];

describe("card session", () => {
  it.each<[string, SessionEvent[], object]>([
    ["a fresh session", [], { pos: 0, card: "apple", number: 1, total: 3, percent: 0, finished: false }],
    ["an answer on an unturned card is not taken", ["send", "recorded"], { pos: 0, flipped: false, busy: false }],
    ["turning twice stays turned", ["turn", "turn"], { pos: 0, flipped: true }],
    ["one answer moves on, unturned", answered, { pos: 1, card: "pear", number: 2, flipped: false, percent: 100 / 3 }],
    ["a second answer waits for the first", ["turn", "send", "send", "recorded", "recorded"], { pos: 1, busy: false }],
    ["a failed answer keeps the card turned", ["turn", "send", "failed"], { pos: 0, flipped: true, busy: false }],
    ["and it can be answered again", ["turn", "send", "failed", "send", "recorded"], { pos: 1, flipped: false }],
    ["turning back during a call", ["turn", "send", "turnBack", "recorded"], { pos: 1, flipped: false }],
    [
      "every card answered",
      [...answered, ...answered, ...answered],
      { pos: 3, card: null, number: 4, percent: 100, finished: true },
    ],
  ])("%s", (_, events, expected) => {
    expect(run(events)).toMatchObject(expected);
  });

  it.each<[string, readonly string[] | null]>([
    ["while loading", null],
    ["with an empty list", []],
  ])("shows no card and is not finished %s", (_, cards) => {
    expect(run(["turn", "send", "recorded"], cards)).toMatchObject({
      card: null,
      total: 0,
      percent: 0,
      finished: false,
    });
  });
});
