import { describe, expect, it } from "vitest";
import { codePreview, linkCaption, wordParam } from "./lib";

describe("lookup screen", () => {
  it("captions dictionary links", () => {
    expect(linkCaption("cambridge")).toBe("Cambridge词典");
  });
  it("previews the bookmark code", () => {
    expect(codePreview(null)).toBe("加载中...");
    expect(codePreview("x".repeat(80))).toBe("x".repeat(60) + "...");
  });
  it("reads the word parameter", () => {
    expect(wordParam("?word=%20apple%20")).toBe("apple");
    expect(wordParam("")).toBe("");
  });
});
