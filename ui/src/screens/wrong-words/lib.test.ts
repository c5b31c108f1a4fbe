import { describe, expect, it } from "vitest";
import type { ErrorPattern, WrongWordRow } from "../../lib/types";
import { emptyText, errorCount, visibleWords } from "./lib";

function row(english: string, chinese: string, error_count: number): WrongWordRow {
  return {
    word_id: 1,
    english,
    chinese,
    phonetic: null,
    part_of_speech: null,
    level: null,
    user_input: null,
    correct_word: null,
    error_type: "quiz",
    created_at: null,
    total_reviews: 0,
    lapses: 0,
    leech_count: 0,
    error_count,
  };
}

const group: ErrorPattern = {
  key: "recent",
  name: "近期错误",
  count: 3,
  words: [row("Apple", "苹果", 2), row("pear", "梨", 1), row("plum", "李子；梅子", 0)],
};

describe("wrong-word search", () => {
  it.each([
    ["", ["Apple", "pear", "plum"]],
    ["APP", ["Apple"]],
    ["  p ", ["Apple", "pear", "plum"]],
    ["梅", ["plum"]],
    ["x", []],
  ])("%j keeps %j", (search, expected) => {
    expect(visibleWords(group, search).map((w) => w.english)).toEqual(expected);
  });

  it("says why a tab is empty", () => {
    expect(emptyText("stubborn", "")).toBe("暂时没有顽固词");
    expect(emptyText("frequent", "zz")).toBe("没有匹配的错题");
  });

  it("counts at least one error per word", () => {
    expect(errorCount(group.words[2])).toBe(1);
    expect(errorCount(group.words[0])).toBe(2);
  });
});
