// "/word-detail?id=": everything known about one word — dictionary, note, examples with speech,
// memory aids, the cached enhancement, its family and its scheduling state.
import { useEffect, useRef, useState } from "preact/hooks";
import { Volume2 } from "lucide-preact";
import { invoke } from "../../lib/core";
import { posShares } from "../../lib/format";
import { followLink, navigate } from "../../lib/router";
import * as speech from "../../lib/speech";
import type {
  EcdictEntry,
  FamilyMember,
  GptWordNote,
  MnemonicHints,
  Phase,
  WordDetail as WordRecord,
  WordEnhancement,
} from "../../lib/types";
import { BackButton, Skeleton } from "../../components/ui";
import {
  confusables,
  detailExamples,
  extraAidLines,
  hintLines,
  noteSection,
  rootHint,
  splitMeaning,
  synonyms,
  wordIdOf,
} from "./lib";
import { isPaused } from "../words/lib";

/** The phase a resumed word takes: a suspended word goes back to reviewing. */
const resumedPhase = (phase: Phase | null | undefined): Phase | null =>
  phase === "suspended" ? "review" : (phase ?? null);

const RATE = 0.9;

interface Extras {
  family: FamilyMember[];
  entry: EcdictEntry | null;
  enhancement: WordEnhancement | null;
  note: GptWordNote | null;
  hints: MnemonicHints | null;
}

function say(text: string): void {
  speech.cancel();
  speech.speak(text, { lang: "en-US", rate: RATE });
}

function SpeakIcon({ text, label }: { text: string; label: string }) {
  return (
    <button
      type="button"
      class="shrink-0 rounded-full p-1.5 text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-800"
      title={label}
      aria-label={label}
      onClick={() => say(text)}
    >
      <Volume2 size={16} />
    </button>
  );
}

/** Lines of a note section, with their line breaks kept. */
function Lines({ lines }: { lines: string[] }) {
  return (
    <div class="text-sm">
      {lines.map((line, i) => (
        <span key={i}>
          {i > 0 ? <br /> : null}
          {line}
        </span>
      ))}
    </div>
  );
}

function Chips({ items, testId }: { items: string[]; testId?: string }) {
  return (
    <div class="flex flex-wrap gap-2" data-testid={testId}>
      {items.map((s) => (
        <span key={s} class="badge bg-slate-100 px-3 py-1 text-sm dark:bg-slate-800" lang="en">
          {s}
        </span>
      ))}
    </div>
  );
}

export function WordDetail({ search }: { search: string }) {
  const id = wordIdOf(search);
  const [word, setWord] = useState<WordRecord | null>(null);
  const [loading, setLoading] = useState(id > 0);
  const [extras, setExtras] = useState<Extras>({ family: [], entry: null, enhancement: null, note: null, hints: null });
  const [extrasLoaded, setExtrasLoaded] = useState(false);
  const [enhancing, setEnhancing] = useState(false);
  const autoEnhanced = useRef(false);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    if (!id) return;
    void (async () => {
      let row: WordRecord | null = null;
      try {
        row = await invoke("wordDetail", id);
      } catch {
        row = null;
      }
      if (!alive.current) return;
      if (!row) {
        setLoading(false);
        return;
      }
      setWord(row);
      setLoading(false);
      const [family, entry, enhancement, note] = await Promise.all([
        invoke("wordFamily", id).then(
          (r) => (Array.isArray(r?.family) ? r.family : []),
          () => [] as FamilyMember[],
        ),
        invoke("ecdictLookup", row.english).catch(() => null),
        invoke("getEnhancement", id).then(
          (r) => r?.enhancement ?? null,
          () => null,
        ),
        invoke("lookupGptWord", row.english).catch(() => null),
      ]);
      const hints = await invoke("generateMnemonic", row.english).catch(() => null);
      if (!alive.current) return;
      setExtras({ family, entry, enhancement, note, hints });
      setExtrasLoaded(true);
    })();
    return () => {
      alive.current = false;
    };
  }, [id]);

  // A word without a cached enhancement gets one built, once per visit.
  useEffect(() => {
    if (!word || !extrasLoaded || extras.enhancement || enhancing || autoEnhanced.current) return;
    autoEnhanced.current = true;
    setEnhancing(true);
    invoke("enhanceWord", id, false)
      .then(
        (r) => {
          if (alive.current && r?.enhancement) setExtras((x) => ({ ...x, enhancement: r.enhancement }));
        },
        () => undefined,
      )
      .finally(() => {
        if (alive.current) setEnhancing(false);
      });
  }, [word, extrasLoaded, extras.enhancement, enhancing]);

  if (loading) {
    return (
      <div class="mx-auto flex max-w-3xl flex-col gap-4 p-4" data-testid="detail-loading">
        <Skeleton class="h-32" />
        <Skeleton class="h-24" />
        <Skeleton class="h-24" />
      </div>
    );
  }
  if (!word) {
    return (
      <div class="mx-auto flex max-w-3xl flex-col gap-4 p-4">
        <div class="flex items-center gap-2">
          <BackButton />
        </div>
        <div class="card flex flex-col items-center gap-3 py-10 text-center" data-testid="detail-missing">
          <div class="text-lg font-semibold">找不到单词</div>
          <button type="button" class="btn-primary" onClick={() => navigate("/words")}>
            返回词库
          </button>
        </div>
      </div>
    );
  }

  const { enhancement, entry, note, hints, family } = extras;
  const noteText = note?.content ?? null;
  const examples = detailExamples(enhancement, noteText, word);
  const root = rootHint(word.english);
  const lines = hintLines(hints);
  const memoryAid = extraAidLines(noteText ? noteSection(noteText, "记忆辅助") : null, lines);
  const noteBlocks: [string, string[] | null][] = noteText
    ? [
        ["", noteSection(noteText, "分析词义")],
        ["词根分析", noteSection(noteText, "词根分析")],
        ["词缀分析", noteSection(noteText, "词缀分析")],
        [" 文化背景", noteSection(noteText, "发展历史和文化背景")],
      ]
    : [];
  const syn = synonyms(entry);
  const conf = confusables(word.english, enhancement, hints?.confusing);
  const ease = word.ease_factor == null ? 0 : Math.round(word.ease_factor * 100) / 100;
  const studied = (word.total_reviews ?? 0) > 0;
  const practiceHref = `/sentence-practice?word=${encodeURIComponent(word.english)}`;

  return (
    <div class="mx-auto flex max-w-3xl flex-col gap-4 p-4">
      <div class="flex items-center gap-2">
        <BackButton />
        <div class="flex-1">
          <h1 class="text-xl font-bold">单词详情</h1>
          <div class="text-sm text-slate-500 dark:text-slate-400">查看单词的详细释义和词源</div>
        </div>
        <button
          type="button"
          class="rounded-full bg-slate-100 p-3 hover:bg-slate-200 dark:bg-slate-800 dark:hover:bg-slate-700"
          title="发音"
          aria-label="发音"
          onClick={() => say(word.english)}
        >
          <Volume2 size={20} />
        </button>
      </div>

      <div class="card flex flex-col gap-2" data-testid="detail-main">
        <div class="text-3xl font-bold break-all" lang="en">
          {word.english}
        </div>
        {word.phonetic ? <div class="text-slate-500 dark:text-slate-400">{word.phonetic}</div> : null}
        <Definition chinese={word.chinese} enhancement={enhancement} entry={entry} />
        <div class="flex flex-wrap gap-2">
          {word.part_of_speech ? (
            <span class="badge bg-slate-100 dark:bg-slate-800">{posShares(word.part_of_speech)}</span>
          ) : null}
          {word.level ? (
            <span class="badge bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300">{word.level}</span>
          ) : null}
          <span
            class={`badge ${
              word.is_learned === 1
                ? "bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300"
                : studied
                  ? "bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300"
                  : "bg-slate-100 dark:bg-slate-800"
            }`}
          >
            {word.is_learned === 1 ? "已掌握" : studied ? "学习中" : "新词"}
          </span>
        </div>
      </div>

      <PausedCard word={word} onResumed={() => setWord({ ...word, is_blocked: 0, phase: resumedPhase(word.phase) })} />

      <div class="grid grid-cols-3 gap-2 text-center">
        {(
          [
            ["复习次数", word.total_reviews ?? 0],
            ["间隔天数", word.interval_days ?? 0],
            // FSRS keeps its retrievability percentage where MMS keeps its ease factor.
            // A word never answered has no retention yet.
            word.algorithm === "fsrs" ? ["记忆保持率", studied ? `${Math.round(ease)}%` : "-"] : ["记忆因子", ease],
          ] as [string, number | string][]
        ).map(([label, value]) => (
          <div key={label} class="card p-3">
            <div class="text-lg font-semibold tabular-nums">{value}</div>
            <div class="text-xs text-slate-500 dark:text-slate-400">{label}</div>
          </div>
        ))}
      </div>

      <section class="card flex flex-col gap-3" data-testid="detail-examples">
        <div class="flex items-center justify-between gap-2">
          <h2 class="font-semibold">例句</h2>
          {/* Writing one's own sentence with the word, checked by the grammar checker. */}
          <a
            href={practiceHref}
            class="btn-outline px-3 py-1 text-sm"
            data-testid="detail-sentence-practice"
            onClick={(e) => followLink(e, practiceHref)}
          >
            造句练习
          </a>
        </div>
        {examples.length === 0 ? (
          <div class="text-sm text-slate-500">暂无例句</div>
        ) : (
          examples.map((p, i) => (
            <div key={i} class="flex items-start gap-2">
              <div class="min-w-0 flex-1">
                <div lang="en">{p.en}</div>
                {p.cn ? <div class="text-sm text-slate-500 dark:text-slate-400">{p.cn}</div> : null}
              </div>
              <SpeakIcon text={p.en} label="朗读例句" />
            </div>
          ))
        )}
      </section>

      <section class="card flex flex-col gap-1">
        <h2 class="font-semibold">词源分析</h2>
        <div class="text-sm">词根: {root.root}</div>
        <div class="text-sm whitespace-pre-line text-slate-500 dark:text-slate-400">
          {enhancement?.etymology ? enhancement.etymology : root.hint}
        </div>
      </section>

      {noteText ? (
        <section class="card flex flex-col gap-3" data-testid="detail-note">
          <h2 class="font-semibold">单词笔记</h2>
          {noteBlocks.map(([caption, blockLines]) =>
            blockLines ? (
              <div key={caption || "meaning"}>
                {caption ? (
                  <div class="mb-1 text-sm font-semibold text-slate-600 dark:text-slate-300">{caption}</div>
                ) : null}
                <Lines lines={blockLines} />
              </div>
            ) : null,
          )}
        </section>
      ) : null}

      <section class="card flex flex-col gap-1" data-testid="detail-mnemonic">
        <h2 class="font-semibold">记忆方法</h2>
        {lines.length === 0 ? (
          <div class="text-sm text-slate-500">暂无记忆口诀</div>
        ) : (
          lines.map(([caption, text]) => (
            <div key={caption} class="text-sm">
              {caption}：{text}
            </div>
          ))
        )}
        {memoryAid.length ? (
          <div class="mt-2">
            <Lines lines={memoryAid} />
          </div>
        ) : enhancement?.mnemonic && lines.length === 0 ? (
          // Made from the same hints as the lines above: shown only in their place.
          <div class="mt-2 text-sm whitespace-pre-line">{enhancement.mnemonic}</div>
        ) : null}
        {enhancing ? <div class="text-xs text-slate-400">正在生成…</div> : null}
      </section>

      {family.length ? (
        <section class="card flex flex-col gap-2">
          <h2 class="font-semibold">派生词族</h2>
          <Chips items={family.map((m) => m.english)} />
        </section>
      ) : null}

      <section class="card flex flex-col gap-2">
        <h2 class="font-semibold">同义词 / 反义词</h2>
        <Chips items={syn} />
      </section>

      <section class="card flex flex-col gap-2">
        <h2 class="font-semibold">易混淆词</h2>
        {conf.length ? <Chips items={conf} /> : <div class="text-sm text-slate-500">暂无非和易混淆词</div>}
      </section>

      <div class="grid grid-cols-2 gap-3">
        <button
          type="button"
          class="btn-outline"
          onClick={() => navigate("/lookup?word=" + encodeURIComponent(word.english))}
        >
          查词
        </button>
        <button type="button" class="btn-primary" onClick={() => navigate("/review-mms")}>
          去复习
        </button>
      </div>
    </div>
  );
}

/** A word a scheduler took out of reviewing: why it is out, and "恢复学习" to take it back in. */
function PausedCard({ word, onResumed }: { word: WordRecord; onResumed: () => void }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  if (!isPaused(word)) return null;
  const resume = async () => {
    setBusy(true);
    setError("");
    try {
      await invoke("resumeWord", word.id);
      onResumed();
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : "恢复失败");
    } finally {
      setBusy(false);
    }
  };
  return (
    <div
      class="card flex items-center gap-3 border-slate-300 bg-slate-50 dark:border-slate-600 dark:bg-slate-800/60"
      data-testid="detail-paused"
    >
      <div class="min-w-0 flex-1">
        <div class="font-semibold">已暂停复习</div>
        <div class="text-sm text-slate-500 dark:text-slate-400">这个词多次遗忘，已不再安排复习。恢复后会马上到期。</div>
        {error ? (
          <div class="text-sm text-red-600 dark:text-red-400" role="alert">
            {error}
          </div>
        ) : null}
      </div>
      <button type="button" class="btn-primary shrink-0" disabled={busy} onClick={() => void resume()}>
        恢复学习
      </button>
    </div>
  );
}

function Definition({
  chinese,
  enhancement,
  entry,
}: {
  chinese: string;
  enhancement: WordEnhancement | null;
  entry: EcdictEntry | null;
}) {
  if (enhancement?.definition) return <div class="text-lg">{enhancement.definition}</div>;
  if (chinese) {
    const { head, sections } = splitMeaning(chinese);
    return (
      <div class="flex flex-col gap-1">
        <div class="text-lg">{head}</div>
        {sections.map((s) => (
          <details key={s.caption} class="text-sm">
            <summary class="cursor-pointer text-slate-600 dark:text-slate-300">
              {s.caption} {s.count} 条
            </summary>
            <div class="mt-1 whitespace-pre-line text-slate-500 dark:text-slate-400">{s.text}</div>
          </details>
        ))}
      </div>
    );
  }
  return <div class="text-lg">{entry?.translation || "暂无释义"}</div>;
}
