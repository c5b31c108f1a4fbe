// "/cloze": a cloze bank's sentences in random order, each blank typed and graded.
import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { Volume2 } from "lucide-preact";
import { speak } from "../../lib/speech";
import { BackButton, ProgressBar, Skeleton } from "../../components/ui";
import {
  BANKS,
  type ClozeItem,
  gradeAnswers,
  itemsOf,
  rateOf,
  shuffled,
  spokenText,
  splitDisplay,
  totalBlanks,
} from "./lib";

type View =
  | { kind: "banks" }
  | { kind: "loading" }
  | { kind: "session"; bank: string; items: ClozeItem[] }
  | { kind: "done"; bank: string; score: number; total: number };

async function fetchBank(bank: string): Promise<ClozeItem[]> {
  const response = await fetch(`word_lists/cloze_${bank}.json?_t=${Date.now()}`);
  if (!response.ok) throw new Error(String(response.status));
  return itemsOf(await response.json());
}

function Header({ children }: { children?: ComponentChildren }) {
  return (
    <header class="flex items-center gap-2">
      <BackButton />
      <h1 class="text-xl font-bold">完形填空</h1>
      {children}
    </header>
  );
}

export function Cloze() {
  const [view, setView] = useState<View>({ kind: "banks" });
  const run = useRef(0);

  const start = (bank: string) => {
    const mine = ++run.current;
    setView({ kind: "loading" });
    fetchBank(bank)
      .catch(() => [] as ClozeItem[])
      .then((items) => {
        if (mine !== run.current) return;
        setView(items.length ? { kind: "session", bank, items: shuffled(items) } : { kind: "banks" });
      });
  };

  if (view.kind === "loading") return <Skeleton class="h-64" />;
  if (view.kind === "session")
    return (
      <Session
        key={run.current}
        items={view.items}
        onDone={(score) => setView({ kind: "done", bank: view.bank, score, total: totalBlanks(view.items) })}
      />
    );
  if (view.kind === "done")
    return (
      <div class="flex flex-col gap-4" data-testid="cloze-done">
        <Header />
        <div class="card flex flex-col items-center gap-2 py-10 text-center">
          <div class="text-2xl font-bold">完成！</div>
          <div>
            得分：{view.score} / {view.total}
          </div>
          <div>正确率：{rateOf(view.score, view.total)}%</div>
          <div class="mt-2 flex gap-3">
            <button type="button" class="btn-outline" onClick={() => setView({ kind: "banks" })}>
              选词库
            </button>
            <button type="button" class="btn-primary" onClick={() => start(view.bank)}>
              再来
            </button>
          </div>
        </div>
      </div>
    );

  return (
    <div class="flex flex-col gap-4">
      <Header />
      <p class="text-sm text-slate-500 dark:text-slate-400">选择词库，开始完形填空练习</p>
      <div class="grid grid-cols-2 gap-3 sm:grid-cols-3">
        {BANKS.map((b) => (
          <button
            key={b.id}
            type="button"
            data-testid={`cloze-bank-${b.id}`}
            class="card flex flex-col items-start gap-1 text-left hover:border-emerald-400"
            onClick={() => start(b.id)}
          >
            <span class="font-semibold">{b.label}</span>
            <span class="text-xs text-slate-500 dark:text-slate-400">{b.id}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

function Session({ items, onDone }: { items: ClozeItem[]; onDone: (score: number) => void }) {
  const [index, setIndex] = useState(0);
  const [answers, setAnswers] = useState<string[]>(() => items[0].words.map(() => ""));
  const [graded, setGraded] = useState<boolean[] | null>(null);
  const [score, setScore] = useState(0);
  const first = useRef<HTMLInputElement>(null);
  const next = useRef<HTMLButtonElement>(null);
  const item = items[index];
  const parts = splitDisplay(item.display);
  const last = index === items.length - 1;

  // Focus moves as the item is drawn, so keys typed right after Enter are not lost.
  useLayoutEffect(() => {
    if (graded) next.current?.focus();
    else first.current?.focus();
  }, [index, graded]);

  const grade = () => {
    if (graded) return;
    const result = gradeAnswers(answers, item.words);
    setGraded(result);
    setScore((s) => s + result.filter(Boolean).length);
  };
  const proceed = () => {
    if (last) {
      onDone(score);
      return;
    }
    setIndex(index + 1);
    setAnswers(items[index + 1].words.map(() => ""));
    setGraded(null);
  };
  // Every field filled; an expected answer without a field cannot be typed and is not waited for.
  const ready = parts.slice(1).every((_, i) => (answers[i] ?? "").trim() !== "");

  return (
    <div class="flex flex-col gap-4" data-testid="cloze-session">
      <Header>
        <button
          type="button"
          title="朗读"
          aria-label="朗读"
          class="ml-auto rounded-full p-2 hover:bg-slate-200 dark:hover:bg-slate-800"
          onClick={() => speak(spokenText(item.display), { lang: "en-US", rate: 0.8 })}
        >
          <Volume2 size={20} />
        </button>
      </Header>
      <div class="text-sm text-slate-500 tabular-nums dark:text-slate-400" data-testid="cloze-position">
        {index + 1} / {items.length} · 共 {item.words.length} 个空
      </div>
      <ProgressBar value={((index + (graded ? 1 : 0)) / items.length) * 100} label="练习进度" />
      <div class="card text-lg leading-[2.6]">
        {parts.map((text, k) => (
          <span key={k}>
            {text}
            {k < parts.length - 1 ? (
              <span class="inline-flex items-center gap-0.5 whitespace-nowrap">
                <input
                  ref={k === 0 ? first : undefined}
                  data-testid="cloze-input"
                  aria-label={`空 ${k + 1}`}
                  class={`mx-1 w-28 rounded-lg border-2 bg-white px-2 py-0.5 text-base dark:bg-slate-800 ${
                    graded && k < item.words.length
                      ? graded[k]
                        ? "border-emerald-500"
                        : "border-red-500"
                      : "border-slate-300 dark:border-slate-600"
                  }`}
                  autocomplete="off"
                  autocapitalize="off"
                  spellcheck={false}
                  readOnly={!!graded}
                  value={answers[k] ?? ""}
                  onInput={(e) => {
                    const list = [...answers];
                    list[k] = (e.target as HTMLInputElement).value;
                    setAnswers(list);
                  }}
                  onKeyDown={(e) => {
                    if (e.key === "Enter" && !graded) {
                      e.preventDefault();
                      grade();
                    }
                  }}
                />
                {graded && k < item.words.length ? (
                  <span class={graded[k] ? "text-emerald-600" : "text-red-600"}>{graded[k] ? "✓" : "✗"}</span>
                ) : null}
              </span>
            ) : null}
          </span>
        ))}
      </div>
      {graded ? (
        <div class="card flex flex-col gap-1 text-sm" data-testid="cloze-feedback">
          {item.words.map((word, i) => (
            <div key={i}>
              空 {i + 1}：你的答案"{answers[i] ?? ""}"{" "}
              {graded[i] ? (
                <span class="text-emerald-600 dark:text-emerald-400">✓</span>
              ) : (
                <span class="text-red-600 dark:text-red-400">✗ 正确答案：{word}</span>
              )}
            </div>
          ))}
        </div>
      ) : null}
      {graded ? (
        <button ref={next} type="button" class="btn-primary py-3" onClick={proceed}>
          {last ? "完成" : "下一题"}
        </button>
      ) : (
        <button type="button" class="btn-primary py-3" disabled={!ready} onClick={grade}>
          提交
        </button>
      )}
    </div>
  );
}
