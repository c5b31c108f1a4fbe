import { describe, expect, it } from "vitest";
import { bncScore, formatMeaning, highlightParts, posShares } from "./format";

describe("formatMeaning", () => {
  it.each([
    ["", ""],
    [null, ""],
    ["n. 苹果", "n. 苹果"],
    ["v. 放弃 搭配 give up 放弃", "v. 放弃\n搭配：give up 放弃"],
    ["adj. 快乐的 派生 happiness 幸福 记忆 happy→hap", "adj. 快乐的\n派生词：happiness 幸福\n记忆：happy→hap"],
    ["a 搭配 b 搭配 c", "a\n搭配：b\n搭配：c"],
    // Only the marker with its blanks counts.
    ["常用搭配说明", "常用搭配说明"],
  ])("%j", (input, expected) => {
    expect(formatMeaning(input)).toBe(expected);
  });
});

describe("bncScore", () => {
  it.each([
    [1000, 40],
    [1, 100],
    [1_000_000, 1],
    [100, 60],
    [0, null],
    [null, null],
    [-5, null],
  ])("rank %j scores %j", (rank, score) => {
    expect(bncScore(rank)).toBe(score);
  });
});

describe("highlightParts", () => {
  it("marks every occurrence regardless of letter case", () => {
    expect(highlightParts("Run, run fast: RUNning.", "run")).toEqual([
      { text: "Run", hit: true },
      { text: ", ", hit: false },
      { text: "run", hit: true },
      { text: " fast: ", hit: false },
      { text: "RUN", hit: true },
      { text: "ning.", hit: false },
    ]);
  });
  it("treats the word literally", () => {
    expect(
      highlightParts("a.b axb", "a.b")
        .filter((p) => p.hit)
        .map((p) => p.text),
    ).toEqual(["a.b"]);
  });
});

describe("posShares", () => {
  it.each([
    ["n:34/j:33/v:33", "名词 34% · 形容词 33% · 动词 33%"],
    ["r:100", "副词 100%"],
    ["n:60/q:40", "名词 60% · q 40%"],
    ["", ""],
    ["noun", "noun"],
  ])("%j", (pos, text) => expect(posShares(pos)).toBe(text));
});
