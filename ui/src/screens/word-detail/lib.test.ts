import { describe, expect, it } from "vitest";
import {
  confusables,
  extraAidLines,
  detailExamples,
  hintLines,
  noteSection,
  notePairs,
  rootHint,
  splitMeaning,
  synonyms,
  wordIdOf,
} from "./lib";
import type { EcdictEntry, WordEnhancement } from "../../lib/types";

describe("splitMeaning", () => {
  it("keeps a meaning without markers whole", () => {
    expect(splitMeaning("学生")).toEqual({ head: "学生", sections: [] });
  });
  it("splits the 100-sentence notes and counts their pieces", () => {
    const { head, sections } = splitMeaning(
      "abandon [əˈbændən] v. 放弃 搭配 abandon hope；abandon oneself to 派生 abandoned, abandonment、x 记忆 a-板凳",
    );
    expect(head).toBe("abandon [əˈbændən] v. 放弃");
    expect(sections.map((s) => [s.caption, s.count])).toEqual([
      ["搭配", 2],
      ["派生词", 3],
      ["记忆", 1],
    ]);
    expect(sections[0].text).toBe("abandon hope；abandon oneself to");
  });
});

describe("rootHint", () => {
  it.each([
    ["Relation", "rela", "去掉 tion 后缀后的词根"],
    ["action", "action", "未识别到常见词缀"],
    ["sing", "sing", "未识别到常见词缀"],
    ["singing", "sing", "去掉 ing 后缀后的词根"],
  ])("%s", (word, root, hint) => expect(rootHint(word)).toEqual({ root, hint }));
});

const NOTE = `# vivid

### 分析词义

生动的；鲜明的

### 列举例句

1. She gave a vivid description. （她作了生动的描述。）
2. Short. （短。）
3. She gave a vivid description. （重复。）

### 记忆辅助

viv-活`;

describe("word notes", () => {
  it("finds sections under ### titles and keeps their lines", () => {
    expect(noteSection(NOTE, "分析词义")).toEqual(["生动的；鲜明的"]);
    expect(noteSection(NOTE, "记忆辅助")).toEqual(["viv-活"]);
    expect(noteSection(NOTE, "词缀分析")).toBeNull();
  });
  it("takes example pairs once, only long enough English", () => {
    expect(notePairs(NOTE)).toEqual([{ en: "She gave a vivid description", cn: "她作了生动的描述。" }]);
  });
  it("falls back from the enhancement to the note to the word itself", () => {
    const word = { english: "pear", chinese: "梨" };
    const enh = { examples: [{ en: "A pear.", cn: "梨。" }] } as WordEnhancement;
    expect(detailExamples(enh, NOTE, word)).toEqual(enh.examples);
    expect(detailExamples(null, NOTE, word)).toHaveLength(1);
    expect(detailExamples(null, null, word)).toEqual([{ en: "pear", cn: "梨" }]);
    expect(detailExamples(null, null, { ...word, example_en: "Ripe pears.", example_cn: "" })).toEqual([
      { en: "Ripe pears.", cn: "梨" },
    ]);
  });
});

describe("dictionary and tables", () => {
  it("reads synonyms up to the end of the sentence, at most 8", () => {
    const entry = { word: "big", definition: "large in size. Synonyms: large, great / huge; more" } as EcdictEntry;
    expect(synonyms(entry)).toEqual(["large", "great", "huge"]);
    expect(synonyms(null)).toEqual([]);
  });
  it("prefers the enhancement's confusables over the table", () => {
    expect(confusables("Effect", null)).toEqual(["affect"]);
    expect(confusables("apple", null)).toEqual([]);
    expect(confusables("effect", { confusables: ["x"] } as WordEnhancement)).toEqual(["x"]);
    // Else the hints' look-alike group, without the word itself.
    expect(confusables("adapt", null, ["adapt", "adopt", "adept"])).toEqual(["adopt", "adept"]);
    expect(confusables("effect", null, ["other"])).toEqual(["affect"]);
  });
  it("lists the memory hints with the derivatives chained", () => {
    expect(
      hintLines({
        homophone: "h",
        rootAnalysis: "r",
        derivatives: ["report", "export"],
        stripHint: "s",
        confusing: ["a", "b"],
      }),
    ).toEqual([
      ["谐音/词源", "h"],
      ["词根拆解", "r"],
      ["串记", "report → export"],
      ["构词提示", "s"],
      ["易混词", "a、b"],
    ]);
  });
  it("reads the word id of the address", () => {
    expect(wordIdOf("?id=12")).toBe(12);
    expect(wordIdOf("?id=abc")).toBe(0);
    expect(wordIdOf("")).toBe(0);
  });
});

describe("extraAidLines", () => {
  it("keeps only what the hint lines do not say", () => {
    const lines: [string, string][] = [
      ["谐音/词源", "princ-首要 → 原则"],
      ["易混词", "principal"],
    ];
    expect(extraAidLines(["princ-首要 → 原则", "易混词：principal"], lines)).toEqual([]);
    expect(extraAidLines(["princ-首要 → 原则", "联想：王子的原则"], lines)).toEqual(["联想：王子的原则"]);
    expect(extraAidLines(null, lines)).toEqual([]);
    expect(extraAidLines(["a", " "], [])).toEqual(["a"]);
  });
});
