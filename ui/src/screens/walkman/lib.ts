// The walkman's player: the spoken steps of each word in order, with their pauses, stopped by
// the learner or by the sleep timer. Speech and timers come in from outside so that the order
// and timing of the steps can be checked with a fake clock.
import type { LevelCount } from "../../lib/types";

export type Mode = "normal" | "dictation";
export type Source = "all" | "learned" | { level: string };
export type Order = "default" | "frequency" | "english" | "random";
export type Direction = "en" | "zh";

export const RATES = [0.5, 0.75, 1, 1.25, 1.5];
export const REPEATS = [1, 2, 3, 4, 5];
export const SPELL_RATES = [0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2];
export const SLEEP_MINUTES = [0, 5, 10, 15, 20, 30, 45, 60];
export const GAPS = [2, 3, 4, 5, 6, 8, 10];
export const ORDERS: { value: Order; label: string }[] = [
  { value: "default", label: "默认" },
  { value: "frequency", label: "词频" },
  { value: "english", label: "字母" },
  { value: "random", label: "随机" },
];
export const SORT_KEY = "walkman_sort";

/** Pause after the last letter of the spelling and between letters. */
export const LETTER_GAP_MS = 60;
/** Pause after the turn when no example is read. */
export const NO_EXAMPLE_PAUSE_MS = 800;
/** Dictation: the card turns this long after the word was spoken. */
export const DICTATION_TURN_MS = 500;

export interface PlayerSettings {
  mode: Mode;
  rate: number;
  repeats: number;
  spelling: boolean;
  spellRate: number;
  example: boolean;
  direction: Direction;
  sleepMinutes: number;
  gap: number;
}

export const DEFAULT_SETTINGS: PlayerSettings = {
  mode: "normal",
  rate: 1,
  repeats: 2,
  spelling: false,
  spellRate: 0.7,
  example: true,
  direction: "en",
  sleepMinutes: 0,
  gap: 4,
};

export interface PlayerWord {
  english: string;
  chinese: string;
  example_en?: string | null;
}

export interface Utterance {
  text: string;
  lang: "en-US" | "zh-CN";
  rate: number;
  /** Queue behind the utterance in progress instead of cancelling it (letters of a spelling). */
  queue?: boolean;
}

/** What the player needs from the page: speech, a clock and a way to show its state. */
export interface PlayerHost {
  speak(u: Utterance, onEnd: () => void): void;
  cancelSpeech(): void;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  now(): number;
  changed(): void;
}

const LEVEL_NAMES: Record<string, string> = {
  cet4: "CET-4",
  cet6: "CET-6",
  gre: "GRE",
  ielts: "雅思",
  toefl: "托福",
  gaokao: "高考",
  zhongkao: "中考",
  npee: "考研",
  tem4: "专四专八",
  coca_freq: "COCA词频",
  oxford_3000: "牛津3000",
  primary_school: "小学",
  taiwan_highschool: "台湾高中",
  gaokao_sentence: "100句子",
};

export function levelName(level: string): string {
  return LEVEL_NAMES[level] ?? level;
}

/** The source chips: one per named level with words, in the order the core lists them. */
export function levelChips(levels: LevelCount[] | undefined): { level: string; label: string }[] {
  if (!Array.isArray(levels)) return [];
  return levels
    .filter((l) => typeof l.level === "string" && l.level !== "")
    .map((l) => ({ level: l.level as string, label: `${levelName(l.level as string)} (${l.count})` }));
}

/** The arguments of `wordsAll` for a source and an order. */
export function listArgs(source: Source, order: Order): [string, string, string] {
  const level = typeof source === "object" ? source.level : "";
  return [level, source === "learned" ? "learned" : "", order === "default" ? "" : order];
}

export function parseOrder(text: string | null): Order {
  return ORDERS.some((o) => o.value === text) ? (text as Order) : "default";
}

const POS_NAMES: [string, string][] = [
  ["vt", "及物动词"],
  ["vi", "不及物动词"],
  ["v", "动词"],
  ["n", "名词"],
  ["adj", "形容词"],
  ["adv", "副词"],
  ["prep", "介词"],
  ["conj", "连词"],
  ["pron", "代词"],
  ["interj", "感叹词"],
  ["num", "数词"],
  ["art", "冠词"],
  ["aux", "助动词"],
  ["det", "限定词"],
  ["pl", "复数"],
];
// Longer abbreviations first, so that "vt" is not read as "v" followed by "t"; an abbreviation
// counts only at a word start and not inside a longer Latin word.
const POS_PATTERN = new RegExp(
  `(?<![A-Za-z])(${[...POS_NAMES]
    .map(([abbr]) => abbr)
    .sort((a, b) => b.length - a.length)
    .join("|")})(?![A-Za-z])\\.?`,
  "g",
);
const POS_LOOKUP = new Map(POS_NAMES);

/**
 * A Chinese definition as it is read aloud: no brackets, no leading English headword, spoken
 * word classes. A leading word class ("n. 苹果") is not a headword and stays to be read.
 */
export function chineseForSpeech(text: string): string {
  return text
    .replace(/\[[^\]]*\]/g, "")
    .replace(/^([A-Za-z]+)\s*/, (run: string, letters: string) => (POS_LOOKUP.has(letters) ? run : ""))
    .replace(POS_PATTERN, (_m, abbr: string) => POS_LOOKUP.get(abbr) ?? abbr)
    .trim();
}

/** The sleep-timer line: whole minutes since play was pressed. */
export function elapsedLine(startedAt: number, now: number, timer: number): string {
  return `已播放 ${Math.max(0, Math.floor((now - startedAt) / 60000))}/${timer} 分钟`;
}

export class Player {
  words: PlayerWord[] = [];
  index = 0;
  playing = false;
  turned = false;
  startedAt = 0;
  settings: PlayerSettings = { ...DEFAULT_SETTINGS };

  // Bumped on every stop: steps of an older run find it changed and do nothing.
  private run = 0;
  private timers = new Set<unknown>();
  private sleepTimer: unknown = null;
  // When the sleep timer ends playback (wall-clock ms), 0 without one.
  private sleepAt = 0;

  constructor(private host: PlayerHost) {}

  setWords(words: PlayerWord[]): void {
    this.stop();
    this.words = words;
    this.index = 0;
    this.host.changed();
  }

  /** Moving by hand stops playback and does not start it again. */
  moveTo(index: number): void {
    this.stop();
    this.index = Math.max(0, Math.min(index, this.words.length - 1));
    this.host.changed();
  }

  play(): void {
    if (!this.words.length || this.playing) return;
    this.playing = true;
    this.startedAt = this.host.now();
    const minutes = this.settings.sleepMinutes;
    this.sleepAt = minutes > 0 ? this.startedAt + minutes * 60000 : 0;
    if (minutes > 0) this.sleepTimer = this.host.setTimeout(() => this.stop(), minutes * 60000);
    this.host.changed();
    this.start(this.run);
  }

  stop(): void {
    const wasActive = this.playing || this.turned;
    this.run++;
    this.playing = false;
    this.turned = false;
    for (const t of this.timers) this.host.clearTimeout(t);
    this.timers.clear();
    if (this.sleepTimer !== null) this.host.clearTimeout(this.sleepTimer);
    this.sleepTimer = null;
    this.host.cancelSpeech();
    if (wasActive) this.host.changed();
  }

  toggle(): void {
    if (this.playing) this.stop();
    else this.play();
  }

  private live(run: number): boolean {
    return this.playing && run === this.run;
  }

  private later(run: number, ms: number, step: () => void): void {
    const handle = this.host.setTimeout(() => {
      this.timers.delete(handle);
      if (this.live(run)) step();
    }, ms);
    this.timers.add(handle);
  }

  private say(run: number, u: Utterance, then: () => void): void {
    this.host.speak(u, () => {
      if (this.live(run)) then();
    });
  }

  /** The sleep timer by the wall clock: its own timeout may come late in a throttled page. */
  private sleepDue(): boolean {
    return this.sleepAt > 0 && this.host.now() >= this.sleepAt;
  }

  private start(run: number): void {
    if (!this.live(run)) return;
    if (this.sleepDue()) return this.stop();
    this.turned = false;
    this.host.changed();
    if (this.settings.mode === "dictation") this.dictation(run);
    else this.normal(run);
  }

  private wordUtterance(word: PlayerWord): Utterance {
    const s = this.settings;
    if (s.direction === "zh") return { text: chineseForSpeech(word.chinese), lang: "zh-CN", rate: s.rate };
    return { text: word.english, lang: "en-US", rate: s.rate };
  }

  private normal(run: number): void {
    const word = this.words[this.index];
    const s = { ...this.settings };
    const sayTimes = (left: number) => {
      if (left <= 0) return this.turn(run, word, s);
      this.say(run, this.wordUtterance(word), () => sayTimes(left - 1));
    };
    // Spelling gives the answer away when the card shows the meaning first: English side only.
    if (s.spelling && s.direction === "en") this.spell(run, word.english, s.spellRate, () => sayTimes(s.repeats));
    else sayTimes(s.repeats);
  }

  private spell(run: number, english: string, rate: number, then: () => void): void {
    const letters = [...english].filter((c) => c.trim() !== "");
    const next = (i: number) => {
      if (i >= letters.length) return then();
      this.say(run, { text: letters[i], lang: "en-US", rate, queue: true }, () =>
        this.later(run, LETTER_GAP_MS, () => next(i + 1)),
      );
    };
    next(0);
  }

  private turn(run: number, word: PlayerWord, s: PlayerSettings): void {
    this.turned = true;
    this.host.changed();
    if (s.example && word.example_en) {
      this.say(run, { text: word.example_en, lang: "en-US", rate: s.rate }, () => this.advance(run));
    } else {
      this.later(run, NO_EXAMPLE_PAUSE_MS, () => this.advance(run));
    }
  }

  private dictation(run: number): void {
    const word = this.words[this.index];
    const gap = this.settings.gap;
    this.say(run, this.wordUtterance(word), () => {
      this.later(run, DICTATION_TURN_MS, () => {
        this.turned = true;
        this.host.changed();
      });
      this.later(run, gap * 1000 + DICTATION_TURN_MS, () => this.advance(run));
    });
  }

  /** On to the next word, or the end of playback after the last one (no wrapping). */
  private advance(run: number): void {
    if (!this.live(run)) return;
    if (this.index + 1 < this.words.length) {
      this.index++;
      this.start(run);
    } else {
      this.stop();
    }
  }
}
