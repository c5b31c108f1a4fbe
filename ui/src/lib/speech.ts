// Speech output behind one interface. The engine is the browser's speech synthesis when it
// lists voices; otherwise the program's own synthesiser (a WAV per utterance from the shell);
// otherwise none, and every utterance counts as finished at once so that flows that wait for
// the end of speech go on.
import { shellSpeechUrl, shellVoices } from "./core";

export interface Voice {
  name: string;
  lang: string;
}

export interface SpeakOptions {
  lang: string;
  rate: number;
  /** Voice name; the engine's default for the language when absent or unknown. */
  voice?: string;
  volume?: number;
  /** Called once when the utterance ends, unless it was cancelled. */
  onEnd?: () => void;
  /** Wait for the utterances already queued instead of cancelling them. */
  queue?: boolean;
}

type Engine = "browser" | "shell" | "none";

interface Utterance {
  text: string;
  options: SpeakOptions;
}

/** A running utterance; `stop` silences it without an end notification. */
interface Playing {
  stop(): void;
}

let engine: Promise<Engine> | null = null;
let shellVoiceList: Voice[] = [];
let pending: Utterance[] = [];
let playing: Playing | null = null;
// Bumped by cancel(): work started under an older generation is dropped.
let generation = 0;

function browserSynth(): SpeechSynthesis | null {
  return typeof window !== "undefined" && "speechSynthesis" in window ? window.speechSynthesis : null;
}

function browserVoicesSoon(synth: SpeechSynthesis): Promise<SpeechSynthesisVoice[]> {
  const now = synth.getVoices();
  if (now.length) return Promise.resolve(now);
  return new Promise((resolve) => {
    const done = () => {
      synth.removeEventListener("voiceschanged", done);
      clearTimeout(timer);
      resolve(synth.getVoices());
    };
    const timer = setTimeout(done, 400);
    synth.addEventListener("voiceschanged", done);
  });
}

function toVoice(value: unknown): Voice | null {
  if (!value || typeof value !== "object") return null;
  const v = value as Record<string, unknown>;
  const name = typeof v.name === "string" ? v.name : typeof v.id === "string" ? v.id : "";
  const lang = typeof v.lang === "string" ? v.lang : typeof v.language === "string" ? v.language : "";
  return name ? { name, lang } : null;
}

function detect(): Promise<Engine> {
  if (!engine) {
    engine = (async (): Promise<Engine> => {
      const synth = browserSynth();
      if (synth && (await browserVoicesSoon(synth)).length) return "browser";
      const list = await shellVoices();
      if (list && list.length) {
        shellVoiceList = list.map(toVoice).filter((v): v is Voice => v !== null);
        return "shell";
      }
      return "none";
    })();
  }
  return engine;
}

/** Passes on the first end of an utterance only, and none after it was stopped. */
function endOnce(finished: () => void): { end: () => void; stop: () => void } {
  let live = true;
  return {
    end() {
      if (!live) return;
      live = false;
      finished();
    },
    stop() {
      live = false;
    },
  };
}

function startBrowser(synth: SpeechSynthesis, item: Utterance, finished: () => void): Playing {
  const u = new SpeechSynthesisUtterance(item.text);
  u.lang = item.options.lang;
  u.rate = item.options.rate;
  u.volume = item.options.volume ?? 1;
  const wanted = item.options.voice;
  if (wanted) {
    const voice = synth.getVoices().find((v) => v.name === wanted);
    if (voice) u.voice = voice;
  }
  const { end, stop } = endOnce(finished);
  u.onend = end;
  u.onerror = end;
  synth.speak(u);
  return {
    stop() {
      stop();
      synth.cancel();
    },
  };
}

function startShell(item: Utterance, finished: () => void): Playing {
  const audio = new Audio(shellSpeechUrl(item.text, item.options.lang, item.options.rate, item.options.voice));
  audio.volume = Math.max(0, Math.min(1, item.options.volume ?? 1));
  const { end, stop } = endOnce(finished);
  audio.onended = end;
  audio.onerror = end;
  audio.play().catch(end);
  return {
    stop() {
      stop();
      audio.pause();
      audio.removeAttribute("src");
    },
  };
}

function startNone(finished: () => void): Playing {
  const { end, stop } = endOnce(finished);
  const timer = setTimeout(end, 0);
  return {
    stop() {
      stop();
      clearTimeout(timer);
    },
  };
}

async function pump(): Promise<void> {
  if (playing || !pending.length) return;
  const gen = generation;
  const kind = await detect();
  if (gen !== generation || playing || !pending.length) return;
  const item = pending.shift()!;
  const finished = () => {
    playing = null;
    item.options.onEnd?.();
    void pump();
  };
  const synth = browserSynth();
  if (kind === "browser" && synth) playing = startBrowser(synth, item, finished);
  else if (kind === "shell" && item.text.trim()) playing = startShell(item, finished);
  else playing = startNone(finished);
}

/** Stops the utterance in progress at once and drops the queued ones. */
export function cancel(): void {
  generation++;
  pending = [];
  const current = playing;
  playing = null;
  current?.stop();
}

/** Speaks `text`; cancels what is being said unless `queue` is set. */
export function speak(text: string, options: SpeakOptions): void {
  if (!options.queue) cancel();
  pending.push({ text, options });
  void pump();
}

/** The voices of the engine in use (empty without an engine). */
export async function voices(): Promise<Voice[]> {
  const kind = await detect();
  const synth = browserSynth();
  if (kind === "browser" && synth) return synth.getVoices().map((v) => ({ name: v.name, lang: v.lang }));
  if (kind === "shell") return shellVoiceList;
  return [];
}

/** Readies the engine so that the first real utterance starts without delay. */
export async function warmUp(): Promise<void> {
  const kind = await detect();
  if (kind === "browser") speak("", { lang: "en-US", rate: 1, volume: 0 });
}

/** The English voice the learn screen prefers: a known natural voice, else any en-US voice. */
export function pickEnglishVoice(list: Voice[]): string | undefined {
  const named = list.find((v) => /Google|Samantha|Daniel/.test(v.name));
  if (named) return named.name;
  return list.find((v) => v.lang.replace("_", "-").toLowerCase() === "en-us")?.name;
}

/** The Chinese voice: the first one whose language is Chinese, else one of the known named voices. */
export function pickChineseVoice(list: Voice[]): string | undefined {
  const byLang = list.find((v) => v.lang.toLowerCase().startsWith("zh"));
  if (byLang) return byLang.name;
  return list.find((v) => /Tingting|Yaoyao/.test(v.name))?.name;
}

/** Test hook: forget the detected engine. */
export function resetSpeechForTests(): void {
  cancel();
  engine = null;
  shellVoiceList = [];
}
