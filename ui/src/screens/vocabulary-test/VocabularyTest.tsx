// "/vocabulary-test": a yes/no recognition run over library words and pseudo-words, then the
// estimated vocabulary size.
import { useEffect, useRef, useState } from "preact/hooks";
import { Check, X } from "lucide-preact";
import { invoke } from "../../lib/core";
import { navigate } from "../../lib/router";
import type { TestWord, VocabEstimate } from "../../lib/types";
import { BackButton, ProgressBar } from "../../components/ui";
import { answeredPercent, answersOf, barTone, CONFIDENCE, itemBadge, levelText } from "./lib";

type Source = "all" | "learned";

type View = { kind: "intro" } | { kind: "testing"; items: TestWord[] } | { kind: "result"; estimate: VocabEstimate };

export function VocabularyTest() {
  const [source, setSource] = useState<Source>("all");
  const [view, setView] = useState<View>({ kind: "intro" });
  const [building, setBuilding] = useState(false);
  const [round, setRound] = useState(0);

  const build = async () => {
    if (building) return;
    setBuilding(true);
    try {
      const test = await invoke("vocabTestGenerate", 8, 20, source);
      const items = Array.isArray(test?.test_words) ? test.test_words : [];
      setRound((r) => r + 1);
      setView({ kind: "testing", items });
    } catch {
      // the intro stays, with the button enabled again
    } finally {
      setBuilding(false);
    }
  };

  if (view.kind === "testing")
    return <Testing key={round} items={view.items} onResult={(estimate) => setView({ kind: "result", estimate })} />;
  if (view.kind === "result") return <Result estimate={view.estimate} onAgain={() => void build()} />;

  return (
    <div class="flex flex-col gap-4">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">词汇量测试</h1>
      </header>
      <section class="card flex flex-col gap-4 text-center">
        <h2 class="text-lg font-semibold">测测你的词汇量</h2>
        <p class="text-sm text-slate-600 dark:text-slate-300">
          你会看到 60 个单词，其中混有假词。选出你真正认识的词——诚实作答才能获得准确结果。
        </p>
        <div class="grid grid-cols-3 gap-2">
          {[
            ["40", "真词"],
            ["20", "假词"],
            ["~5", "分钟"],
          ].map(([figure, label]) => (
            <div key={label} class="rounded-xl bg-slate-50 p-2 dark:bg-slate-800/60">
              <div class="text-xl font-bold">{figure}</div>
              <div class="text-xs text-slate-500 dark:text-slate-400">{label}</div>
            </div>
          ))}
        </div>
        <div class="flex justify-center gap-2">
          {(
            [
              ["all", "全部词库"],
              ["learned", "已学单词"],
            ] as const
          ).map(([value, label]) => (
            <button
              key={value}
              type="button"
              aria-pressed={source === value}
              class={source === value ? "btn-primary px-3 py-1.5" : "btn-outline px-3 py-1.5"}
              onClick={() => setSource(value)}
            >
              {label}
            </button>
          ))}
        </div>
        <button type="button" class="btn-primary py-3" disabled={building} onClick={() => void build()}>
          {building ? "生成中..." : "开始测试"}
        </button>
      </section>
      <section class="card text-sm text-slate-600 dark:text-slate-300">
        <div class="font-medium">基于 Meara &amp; Buxton (1987) 词汇决策任务</div>
        <p class="mt-1">假词用于校正猜测效应。如果你把不存在的词也选成"认识"，系统会扣除相应分数。</p>
      </section>
    </div>
  );
}

function Testing({ items, onResult }: { items: TestWord[]; onResult: (e: VocabEstimate) => void }) {
  const [index, setIndex] = useState(0);
  const [known, setKnown] = useState<(boolean | undefined)[]>([]);
  const [submitting, setSubmitting] = useState(false);
  const total = items.length;
  const answered = known.filter((k) => k !== undefined).length;

  const submit = (list: (boolean | undefined)[]) => {
    setSubmitting(true);
    invoke("vocabTestSubmit", answersOf(items, list))
      .then(onResult)
      .catch(() => setSubmitting(false));
  };

  const answer = (isKnown: boolean) => {
    if (submitting) return;
    const list = [...known];
    list[index] = isKnown;
    setKnown(list);
    if (index + 1 < total) setIndex(index + 1);
    else submit(list);
  };

  // Y / → for known, N / ← for not known.
  const answerRef = useRef(answer);
  answerRef.current = answer;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.altKey || e.ctrlKey || e.metaKey || e.repeat) return;
      const k = e.key.toLowerCase();
      if (k === "y" || k === "arrowright") answerRef.current(true);
      else if (k === "n" || k === "arrowleft") answerRef.current(false);
      else return;
      e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // An empty test (nothing at all to ask) is scored at once.
  useEffect(() => {
    if (total === 0) submit([]);
  }, []);

  const item = items[index];
  return (
    <div class="flex flex-col gap-4" data-testid="vocab-testing">
      <header class="flex items-center gap-2">
        <BackButton />
        <span class="text-sm text-slate-500 tabular-nums dark:text-slate-400" data-testid="vocab-position">
          {Math.min(index + 1, Math.max(total, 1))} / {total}
        </span>
        {item ? (
          <span class="badge ml-auto bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-200">
            {itemBadge(item)}
          </span>
        ) : null}
      </header>
      <ProgressBar value={answeredPercent(answered, total)} label="测试进度" />
      <div class="card flex flex-col items-center gap-6 py-12 text-center">
        <div class="text-4xl font-bold break-all" data-testid="vocab-word">
          {item?.word ?? ""}
        </div>
        <div class="text-slate-500 dark:text-slate-400">你认识这个词吗？</div>
      </div>
      <div class="grid grid-cols-2 gap-3">
        <button
          type="button"
          class="btn border border-red-300 py-4 text-base text-red-700 hover:bg-red-50 dark:border-red-500/50 dark:text-red-300 dark:hover:bg-red-500/10"
          disabled={submitting}
          onClick={() => answer(false)}
        >
          <X size={18} />
          不认识
        </button>
        <button type="button" class="btn-primary py-4 text-base" disabled={submitting} onClick={() => answer(true)}>
          <Check size={18} />
          认识
        </button>
      </div>
      <p class="text-center text-xs text-slate-400">键盘：Y 或 → 认识，N 或 ← 不认识</p>
    </div>
  );
}

function Result({ estimate, onAgain }: { estimate: VocabEstimate; onAgain: () => void }) {
  const confidence = CONFIDENCE[estimate.confidence_level] ?? CONFIDENCE.low;
  return (
    <div class="flex flex-col gap-4" data-testid="vocab-result">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">测试结果</h1>
      </header>
      <section class="card flex flex-col items-center gap-2 py-8 text-center">
        <div class="text-sm text-slate-500 dark:text-slate-400">估算词汇量</div>
        <div class="text-4xl font-bold tabular-nums" data-testid="vocab-estimate">
          {estimate.estimated_vocab.toLocaleString()}
        </div>
        <div>{levelText(estimate.estimated_vocab)}</div>
        <span class={`badge ${confidence.tone}`}>{confidence.label}</span>
      </section>
      <div class="grid grid-cols-2 gap-3">
        <div class="card text-center">
          <div class="text-2xl font-bold tabular-nums">{Math.round(estimate.hit_rate * 100)}%</div>
          <div class="text-xs text-slate-500 dark:text-slate-400">命中率</div>
        </div>
        <div class="card text-center">
          <div class="text-2xl font-bold tabular-nums">{Math.round(estimate.false_alarm_rate * 100)}%</div>
          <div class="text-xs text-slate-500 dark:text-slate-400">误报率</div>
        </div>
      </div>
      <section class="card flex flex-col gap-3">
        <h2 class="font-semibold">各频段表现</h2>
        {estimate.band_breakdown.map((row) => (
          <div key={row.band} class="flex items-center gap-3 text-sm">
            <span class="w-12 shrink-0">{row.band}</span>
            <span class="w-14 shrink-0 tabular-nums">
              {row.hits}/{row.total}
            </span>
            <div class="h-2 flex-1 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
              <div class={`h-full ${barTone(row.hit_rate)}`} style={{ width: `${row.hit_rate * 100}%` }} />
            </div>
          </div>
        ))}
      </section>
      <div class="flex flex-wrap justify-center gap-3">
        <button type="button" class="btn-primary" onClick={onAgain}>
          重新测试
        </button>
        <button type="button" class="btn-outline" onClick={() => navigate("/learn")}>
          开始学习
        </button>
      </div>
    </div>
  );
}
