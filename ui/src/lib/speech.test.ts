import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cancel, pickEnglishVoice, resetSpeechForTests, speak, voices } from "./speech";

const flush = () => new Promise((resolve) => setTimeout(resolve, 5));

describe("speech without any engine", () => {
  beforeEach(() => {
    resetSpeechForTests();
    // The shell has no synthesiser: its voice list answers 404.
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("{}", { status: 404 })),
    );
  });
  afterEach(() => vi.unstubAllGlobals());

  it("counts an utterance as finished at once, exactly once", async () => {
    const onEnd = vi.fn();
    speak("apple", { lang: "en-US", rate: 0.9, onEnd });
    await vi.waitFor(() => expect(onEnd).toHaveBeenCalled(), { timeout: 2000, interval: 5 });
    await flush();
    expect(onEnd).toHaveBeenCalledTimes(1);
    expect(await voices()).toEqual([]);
  });

  it("drops the end of a cancelled utterance", async () => {
    const first = vi.fn();
    const second = vi.fn();
    speak("apple", { lang: "en-US", rate: 0.9, onEnd: first });
    speak("pear", { lang: "en-US", rate: 0.9, onEnd: second });
    await vi.waitFor(() => expect(second).toHaveBeenCalled(), { timeout: 2000, interval: 5 });
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
    const third = vi.fn();
    speak("plum", { lang: "en-US", rate: 0.9, onEnd: third });
    cancel();
    await flush();
    expect(third).not.toHaveBeenCalled();
  });

  it("plays queued utterances one after another", async () => {
    const order: string[] = [];
    for (const letter of ["a", "b", "c"])
      speak(letter, { lang: "en-US", rate: 1, queue: true, onEnd: () => order.push(letter) });
    // Each utterance ends on a later turn of the event loop; give the queue time on a busy machine.
    await vi.waitFor(() => expect(order).toEqual(["a", "b", "c"]), { timeout: 2000, interval: 5 });
  });
});

describe("pickEnglishVoice", () => {
  it.each([
    [
      [
        { name: "Alex", lang: "en-US" },
        { name: "Google US English", lang: "en-US" },
      ],
      "Google US English",
    ],
    [
      [
        { name: "Daniel", lang: "en-GB" },
        { name: "Alex", lang: "en-US" },
      ],
      "Daniel",
    ],
    [
      [
        { name: "cmn-latn-pinyin", lang: "zh-CN" },
        { name: "en-us", lang: "en_US" },
      ],
      "en-us",
    ],
    [[{ name: "Tingting", lang: "zh-CN" }], undefined],
    [[], undefined],
  ])("%j", (list, name) => {
    expect(pickEnglishVoice(list)).toBe(name);
  });
});
