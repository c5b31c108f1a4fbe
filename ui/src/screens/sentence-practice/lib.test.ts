import { describe, expect, it } from "vitest";
import { findRecognition, recognitionError, transcriptOf, usesWord, wordFromSearch } from "./lib";

describe("sentence practice helpers", () => {
  it.each([
    ["I apply for a job.", "apply", true],
    ["She applied yesterday.", "apply", true],
    ["He makes tea.", "make", true],
    ["I like tea.", "apple", false],
    ["Anything goes.", "", true],
  ])("%s uses %s: %s", (sentence, word, expected) => {
    expect(usesWord(sentence, word)).toBe(expected);
  });

  it("reads the word from the address", () => {
    expect(wordFromSearch("?word=%20apple%20")).toBe("apple");
    expect(wordFromSearch("")).toBe("");
  });

  it("prefers the standard recogniser, takes the prefixed one, and finds none elsewhere", () => {
    class A {}
    class B {}
    expect(findRecognition({ SpeechRecognition: A, webkitSpeechRecognition: B })).toBe(A);
    expect(findRecognition({ webkitSpeechRecognition: B })).toBe(B);
    expect(findRecognition({ SpeechRecognition: "no" })).toBeNull();
    expect(findRecognition(undefined)).toBeNull();
  });

  it("takes the first alternative and names the errors", () => {
    expect(transcriptOf({ results: [[{ transcript: " Apple " }]] })).toBe("Apple");
    expect(transcriptOf({ results: [] })).toBe("");
    expect(recognitionError("not-allowed")).toBe("没有麦克风权限，请改用输入");
    expect(recognitionError(undefined)).toBe("语音识别失败，请改用输入");
  });
});
