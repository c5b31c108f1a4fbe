import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chineseForSpeech, elapsedLine, levelChips, listArgs, Player, type PlayerHost, type Utterance } from "./lib";

// A host whose speech takes SPEECH_MS per utterance on the fake clock and logs what happened.
const SPEECH_MS = 1000;

// `lateMs` makes every wait of the player come that much late, as in a throttled hidden page.
function setup(words: { english: string; chinese: string; example_en?: string | null }[], lateMs = 0) {
  const log: string[] = [];
  let speaking: ReturnType<typeof setTimeout> | null = null;
  const queue: { u: Utterance; onEnd: () => void }[] = [];
  const pump = () => {
    if (speaking || !queue.length) return;
    const { u, onEnd } = queue.shift()!;
    log.push(`${Date.now()} say ${u.lang} ${u.text}`);
    speaking = setTimeout(() => {
      speaking = null;
      onEnd();
      pump();
    }, SPEECH_MS);
  };
  const host: PlayerHost = {
    speak(u, onEnd) {
      if (!u.queue) host.cancelSpeech();
      queue.push({ u, onEnd });
      pump();
    },
    cancelSpeech() {
      queue.length = 0;
      if (speaking) clearTimeout(speaking);
      speaking = null;
    },
    setTimeout: (run, ms) => setTimeout(run, ms + lateMs),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    now: () => Date.now(),
    changed: () => {
      const state = `${player.playing ? "playing" : "stopped"} ${player.index}${player.turned ? " turned" : ""}`;
      if (log.at(-1)?.endsWith(state) !== true) log.push(`${Date.now()} ${state}`);
    },
  };
  const player = new Player(host);
  player.setWords(words);
  log.length = 0;
  return { player, log };
}

describe("walkman player", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(0);
  });
  afterEach(() => vi.useRealTimers());

  it("normal mode: spells once, says the word the set times, turns, reads the example, and stops after the last word", () => {
    const { player, log } = setup([
      { english: "ox", chinese: "n. 牛", example_en: "An ox." },
      { english: "at", chinese: "prep. 在" },
    ]);
    player.settings = { ...player.settings, repeats: 3, spelling: true };
    player.play();
    vi.runAllTimers();
    expect(log).toEqual([
      "0 playing 0",
      "0 say en-US o",
      "1060 say en-US x",
      "2120 say en-US ox",
      "3120 say en-US ox",
      "4120 say en-US ox",
      "5120 playing 0 turned",
      "5120 say en-US An ox.",
      "6120 playing 1",
      "6120 say en-US a",
      "7180 say en-US t",
      "8240 say en-US at",
      "9240 say en-US at",
      "10240 say en-US at",
      "11240 playing 1 turned",
      // no example: 800 ms, then the end instead of wrapping around
      "12040 stopped 1",
    ]);
  });

  it("repeats 1 says the word once; Chinese to English reads the cleaned meaning and still the English example", () => {
    const { player, log } = setup([{ english: "run", chinese: "run [rʌn] vt. 经营 vi. 跑", example_en: "I run." }]);
    player.settings = { ...player.settings, repeats: 1, direction: "zh", spelling: true };
    player.play();
    vi.runAllTimers();
    expect(log.filter((l) => l.includes(" say "))).toEqual([
      "0 say zh-CN 及物动词 经营 不及物动词 跑",
      "1000 say en-US I run.",
    ]);
  });

  it("dictation: the card turns 0.5 s and the next word comes gap + 0.5 s after the word was spoken", () => {
    const { player, log } = setup([
      { english: "one", chinese: "一" },
      { english: "two", chinese: "二" },
    ]);
    player.settings = { ...player.settings, mode: "dictation", gap: 4 };
    player.play();
    vi.runAllTimers();
    expect(log).toEqual([
      "0 playing 0",
      "0 say en-US one",
      "1500 playing 0 turned",
      "5500 playing 1",
      "5500 say en-US two",
      "7000 playing 1 turned",
      "11000 stopped 1",
    ]);
  });

  it("the sleep timer stops playback in the middle of a word, counted from play", () => {
    const words = Array.from({ length: 200 }, (_, i) => ({ english: `w${i}`, chinese: "词" }));
    const { player } = setup(words);
    player.settings = { ...player.settings, sleepMinutes: 5 };
    player.play();
    vi.advanceTimersByTime(5 * 60000 - 1);
    expect(player.playing).toBe(true);
    vi.advanceTimersByTime(1);
    expect(player.playing).toBe(false);
    expect(player.turned).toBe(false);
    const at = player.index;
    vi.advanceTimersByTime(60000);
    expect(player.index).toBe(at);
  });

  it("the sleep timer goes by the wall clock: with late timers no word starts after it is due", () => {
    const words = Array.from({ length: 5 }, (_, i) => ({ english: `w${i}`, chinese: "词" }));
    const { player, log } = setup(words, 90_000);
    player.settings = { ...player.settings, mode: "dictation", gap: 2, sleepMinutes: 1 };
    player.play();
    vi.runAllTimers();
    // The move to the second word comes at 93.5 s instead of 3.5 s; the minute is over by then.
    expect(log).toEqual(["0 playing 0", "0 say en-US w0", "91500 playing 0 turned", "93500 stopped 1"]);
  });

  it("moving by hand stops playback, and a stale step of the old run does nothing", () => {
    const { player } = setup([
      { english: "a", chinese: "一" },
      { english: "b", chinese: "二" },
      { english: "c", chinese: "三" },
    ]);
    player.play();
    vi.advanceTimersByTime(500);
    player.moveTo(2);
    vi.runAllTimers();
    expect([player.index, player.playing]).toEqual([2, false]);
    player.moveTo(9);
    expect(player.index).toBe(2);
  });

  it("an empty list does not play", () => {
    const { player } = setup([]);
    player.play();
    expect(player.playing).toBe(false);
  });
});

describe("walkman helpers", () => {
  it.each([
    ["n. 苹果", "名词 苹果"],
    ["abandon [əˈbændən] vt.放弃；adj 被抛弃的", "及物动词放弃；形容词 被抛弃的"],
    ["v.; pl. 复数形式", "动词; 复数 复数形式"],
    ["advance 前进", "前进"],
  ])("reads %s as %s", (text, spoken) => {
    expect(chineseForSpeech(text)).toBe(spoken);
  });

  it("lists the level chips with names and counts, and picks the list arguments", () => {
    expect(
      levelChips([
        { level: "cet4", count: 3 },
        { level: "mine", count: 1 },
        { level: null, count: 2 },
      ]),
    ).toEqual([
      { level: "cet4", label: "CET-4 (3)" },
      { level: "mine", label: "mine (1)" },
    ]);
    expect(listArgs({ level: "gre" }, "random")).toEqual(["gre", "", "random"]);
    expect(listArgs("learned", "default")).toEqual(["", "learned", ""]);
    expect(elapsedLine(0, 179999, 5)).toBe("已播放 2/5 分钟");
  });
});
