import { describe, expect, it } from "vitest";
import { buildCards } from "./lib";

describe("sentence cards", () => {
  it("groups words sharing the first 50 characters of their sentence and skips words without both", () => {
    const long = "The quick brown fox jumps over the lazy dog near the riverbank";
    const cards = buildCards([
      { id: 1, english: "quick", chinese: "快的", example_en: long, example_cn: "狐狸" },
      { id: 2, english: "lazy", chinese: "懒的".repeat(50), example_en: long + " today", example_cn: "别的" },
      { id: 3, english: "alone", chinese: "独自", example_en: "She lives alone.", example_cn: null },
      { id: 4, english: "river", chinese: "河", example_en: "A river.", example_cn: "一条河。" },
    ]);
    expect(cards).toHaveLength(2);
    expect(cards[0]).toMatchObject({ en: long, cn: "狐狸" });
    expect(cards[0].words.map((w) => w.id)).toEqual([1, 2]);
    expect(cards[0].words[1].def).toHaveLength(80);
    expect(cards[1].words).toEqual([{ id: 4, word: "river", def: "河" }]);
  });
});
