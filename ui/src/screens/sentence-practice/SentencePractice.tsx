// "/sentence-practice?word=...": two cards for one word. "造句": the learner writes a sentence
// with the word and sees the grammar checker's issues and summary. "跟读": the learner hears
// the word and says it (speech recognition where the page offers it) or types what was heard;
// the text is compared with the word letter by letter.
import { useEffect, useRef, useState } from "preact/hooks";
import { Mic, Volume2 } from "lucide-preact";
import { invoke } from "../../lib/core";
import { useLoad } from "../../lib/load";
import { currentPlace } from "../../lib/router";
import * as speech from "../../lib/speech";
import type { GrammarResult, PronunciationResult } from "../../lib/types";
import { BackButton, Skeleton } from "../../components/ui";
import { findRecognition, recognitionError, transcriptOf, usesWord, wordFromSearch } from "./lib";

const INPUT =
  "w-full rounded-xl border border-slate-300 bg-white px-3 py-2 dark:border-slate-600 dark:bg-slate-800 focus:outline-none focus:ring-2 focus:ring-emerald-500";

function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

function SentenceCard({ word, chinese }: { word: string; chinese: string }) {
  const [sentence, setSentence] = useState("");
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<GrammarResult | null>(null);
  const [error, setError] = useState("");

  async function check(e: Event) {
    e.preventDefault();
    if (!sentence.trim() || busy) return;
    setBusy(true);
    setError("");
    try {
      setResult(await invoke("checkSentence", word, chinese, sentence));
    } catch (err) {
      setResult(null);
      setError(`检查失败：${errorText(err)}`);
    } finally {
      setBusy(false);
    }
  }

  return (
    <section class="card flex flex-col gap-3" data-testid="sentence-card">
      <h2 class="font-bold">造句</h2>
      <div class="text-sm text-slate-500 dark:text-slate-400">用 “{word}” 写一个英文句子，检查语法。</div>
      <form class="flex flex-col gap-2" onSubmit={check}>
        <textarea
          class={INPUT}
          rows={3}
          aria-label="你的句子"
          placeholder={`例如：I ${word} ...`}
          value={sentence}
          onInput={(e) => {
            setSentence((e.currentTarget as HTMLTextAreaElement).value);
            setResult(null);
          }}
          onKeyDown={(e) => {
            if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) void check(e);
          }}
        />
        <button type="submit" class="btn-primary self-end" disabled={busy || !sentence.trim()}>
          {busy ? "检查中..." : "检查语法"}
        </button>
      </form>
      {error && <div class="text-sm text-red-600 dark:text-red-400">{error}</div>}
      {result && (
        <div class="flex flex-col gap-2" data-testid="grammar-result" aria-live="polite">
          {!usesWord(sentence, word) && (
            <div class="text-sm text-amber-700 dark:text-amber-400">句子里还没有用到 “{word}”。</div>
          )}
          {result.correct ? (
            <div class="rounded-xl bg-emerald-50 px-3 py-2 text-emerald-800 dark:bg-emerald-500/10 dark:text-emerald-300">
              {result.feedback_cn ?? "句子语法正确!"}
            </div>
          ) : (
            <ul class="flex flex-col gap-2">
              {result.issues.map((issue, i) => (
                <li key={i} class="rounded-xl bg-amber-50 px-3 py-2 text-sm dark:bg-amber-500/10">
                  <div class="text-amber-900 dark:text-amber-200">{issue.message}</div>
                  {issue.suggestion && <div class="text-slate-600 dark:text-slate-300">建议：{issue.suggestion}</div>}
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </section>
  );
}

function RepeatCard({ word }: { word: string }) {
  const [Recognition] = useState(() => findRecognition(typeof window !== "undefined" ? window : undefined));
  const [heard, setHeard] = useState("");
  const [listening, setListening] = useState(false);
  const [note, setNote] = useState("");
  const [result, setResult] = useState<PronunciationResult | null>(null);
  const recogniser = useRef<InstanceType<NonNullable<typeof Recognition>> | null>(null);

  useEffect(() => () => recogniser.current?.abort(), []);

  async function analyse(text: string) {
    setNote("");
    try {
      setResult(await invoke("analyzePronunciation", word, text));
    } catch (err) {
      setResult(null);
      setNote(`检查失败：${errorText(err)}`);
    }
  }

  function listen() {
    if (!Recognition || listening) return;
    const r = new Recognition();
    r.lang = "en-US";
    r.interimResults = false;
    r.maxAlternatives = 1;
    r.onresult = (e) => {
      const text = transcriptOf(e);
      setHeard(text);
      void analyse(text);
    };
    r.onerror = (e) => setNote(recognitionError(e.error));
    r.onend = () => setListening(false);
    recogniser.current = r;
    setResult(null);
    setListening(true);
    try {
      r.start();
    } catch {
      setListening(false);
      setNote(recognitionError(undefined));
    }
  }

  return (
    <section class="card flex flex-col gap-3" data-testid="repeat-card">
      <h2 class="font-bold">跟读</h2>
      <div class="flex items-center gap-2">
        <span class="text-2xl font-bold">{word}</span>
        <button
          type="button"
          class="rounded-full p-2 text-emerald-700 hover:bg-emerald-50 dark:text-emerald-400 dark:hover:bg-emerald-500/10"
          aria-label="听发音"
          title="听发音"
          onClick={() => speech.speak(word, { lang: "en-US", rate: 0.9 })}
        >
          <Volume2 size={20} />
        </button>
      </div>
      <div class="text-sm text-slate-500 dark:text-slate-400">
        {Recognition
          ? "先听发音，再点麦克风读出这个词；也可以输入你听到的。"
          : "此处不支持语音识别：先听发音，再输入你听到的。"}
      </div>
      <form
        class="flex gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          void analyse(heard);
        }}
      >
        <input
          class={INPUT}
          aria-label="听到的单词"
          placeholder="输入听到的单词"
          autocomplete="off"
          autocapitalize="off"
          spellcheck={false}
          value={heard}
          onInput={(e) => setHeard((e.currentTarget as HTMLInputElement).value)}
        />
        {Recognition && (
          <button
            type="button"
            class={listening ? "btn-primary" : "btn-outline"}
            aria-label={listening ? "正在听..." : "说出单词"}
            title="说出单词"
            onClick={listen}
          >
            <Mic size={18} />
          </button>
        )}
        <button type="submit" class="btn-primary shrink-0" disabled={!heard.trim()}>
          检查
        </button>
      </form>
      {listening && <div class="text-sm text-emerald-700 dark:text-emerald-400">正在听...</div>}
      {note && <div class="text-sm text-red-600 dark:text-red-400">{note}</div>}
      {result && (
        <div class="flex flex-col gap-2" data-testid="pronunciation-result" aria-live="polite">
          <div class={result.correct ? "text-emerald-700 dark:text-emerald-400" : "text-amber-700 dark:text-amber-400"}>
            {result.feedback}
          </div>
          <div class="flex flex-wrap gap-0.5 font-mono text-lg" aria-label="逐字母对比">
            {result.details.map((d, i) => (
              <span
                key={i}
                class={`rounded px-1 ${
                  d.correct
                    ? "bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300"
                    : "bg-red-100 text-red-700 dark:bg-red-500/20 dark:text-red-300"
                }`}
              >
                {d.letter}
              </span>
            ))}
          </div>
          {result.errorType && <div class="text-sm text-slate-500 dark:text-slate-400">{result.errorType}</div>}
          {result.suggestion && <div class="text-sm">{result.suggestion}</div>}
          {result.syllables.length > 1 && (
            <div class="text-sm text-slate-500 dark:text-slate-400">音节：{result.syllables.join(" · ")}</div>
          )}
        </div>
      )}
    </section>
  );
}

export function SentencePractice() {
  const [word] = useState(() => wordFromSearch(currentPlace().search));
  const found = useLoad(() => (word ? invoke("lookupWord", word) : null), [word]);
  const hit = found.data && "chinese" in found.data ? found.data.chinese : "";
  const chinese = typeof hit === "string" ? hit : "";

  return (
    <div class="flex flex-col gap-4" data-testid="sentence-practice">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">造句与跟读</h1>
      </header>
      {!word ? (
        <div class="card py-10 text-center text-slate-500 dark:text-slate-400">没有指定单词</div>
      ) : found.loading ? (
        <Skeleton class="h-48" />
      ) : (
        <>
          {chinese && (
            <div class="text-sm text-slate-500 dark:text-slate-400">
              {word}：{chinese}
            </div>
          )}
          <SentenceCard word={word} chinese={chinese} />
          <RepeatCard word={word} />
        </>
      )}
    </div>
  );
}
