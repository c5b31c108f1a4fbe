// Writing a sentence with a word and saying a word: what the screen decides without the core.

/** The word the address names (`?word=...`), trimmed; empty when none is given. */
export function wordFromSearch(search: string): string {
  return (new URLSearchParams(search).get("word") ?? "").trim();
}

/** Whether the sentence uses the word or one of its forms (apply, applies, applied). */
export function usesWord(sentence: string, word: string): boolean {
  const w = word.trim().toLowerCase();
  if (!w) return true;
  const words = sentence.toLowerCase().match(/[a-z']+/g) ?? [];
  const stem = w.length > 3 ? w.replace(/(e|y)$/, "") : w;
  return sentence.toLowerCase().includes(w) || words.some((x) => x.startsWith(stem));
}

/** The speech recogniser the page offers, if any (standard name first, then the prefixed one). */
export type RecognitionCtor = new () => {
  lang: string;
  interimResults: boolean;
  maxAlternatives: number;
  onresult: ((e: { results: ArrayLike<ArrayLike<{ transcript: string }>> }) => void) | null;
  onerror: ((e: { error?: string }) => void) | null;
  onend: (() => void) | null;
  start(): void;
  abort(): void;
};

export function findRecognition(scope: unknown): RecognitionCtor | null {
  if (!scope || typeof scope !== "object") return null;
  const s = scope as Record<string, unknown>;
  const ctor = s.SpeechRecognition ?? s.webkitSpeechRecognition;
  return typeof ctor === "function" ? (ctor as RecognitionCtor) : null;
}

/** The recognised text of a result event: the first alternative of the first result. */
export function transcriptOf(e: { results: ArrayLike<ArrayLike<{ transcript: string }>> }): string {
  const first = e.results[0];
  return first && first[0] ? String(first[0].transcript ?? "").trim() : "";
}

/** A recogniser error in words a learner understands. */
export function recognitionError(code: string | undefined): string {
  switch (code) {
    case "not-allowed":
    case "service-not-allowed":
      return "没有麦克风权限，请改用输入";
    case "no-speech":
      return "没有听到声音，请再试一次";
    case "network":
      return "语音识别需要网络，请改用输入";
    case "audio-capture":
      return "找不到麦克风，请改用输入";
    default:
      return "语音识别失败，请改用输入";
  }
}
