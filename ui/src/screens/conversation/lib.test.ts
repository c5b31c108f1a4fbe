import { describe, expect, it } from "vitest";
import type { ChatMessage } from "../../lib/types";
import { FALLBACK_REPLY, historyFor, openingChat, replyText, scriptText } from "./lib";

const script = {
  topic: "Asking for Directions",
  dialogue: [
    { speaker: "A", text: "Excuse me, where is the bank?" },
    { speaker: "B", text: "Turn left at the corner." },
  ],
  words: [],
  source: "local-template" as const,
};

describe("conversation", () => {
  it("shows the dialogue as one message with a line per turn", () => {
    expect(scriptText(script)).toBe(
      "Asking for Directions\nA: Excuse me, where is the bank?\nB: Turn left at the corner.",
    );
    expect(openingChat(script)).toEqual([{ role: "assistant", text: scriptText(script) }]);
    expect(openingChat({ ...script, dialogue: [] })).toEqual([]);
  });

  it("sends the six messages before the new one, so the seventh no longer carries the dialogue", () => {
    const chat: ChatMessage[] = [{ role: "assistant", text: "dialogue" }];
    for (let i = 1; i <= 6; i++) chat.push({ role: i % 2 ? "user" : "assistant", text: `m${i}` });
    expect(historyFor(chat.slice(0, 3)).map((m) => m.text)).toEqual(["dialogue", "m1", "m2"]);
    expect(historyFor(chat).map((m) => m.text)).toEqual(["m1", "m2", "m3", "m4", "m5", "m6"]);
  });

  it("falls back to a prompt for an empty reply", () => {
    expect(replyText("")).toBe(FALLBACK_REPLY);
    expect(replyText("  ")).toBe(FALLBACK_REPLY);
    expect(replyText("Hi!")).toBe("Hi!");
  });
});
