// "/quiz": choice, spelling and listening questions over the library; wrong answers go to the
// wrong-word book, the finished quiz earns experience points.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { ArrowLeft, CircleCheckBig, Headphones, ListChecks, PenLine, Trophy, Volume2 } from "lucide-preact";
import { invoke } from "../../lib/core";
import { navigate } from "../../lib/router";
import { speak } from "../../lib/speech";
import type { QuizMode, QuizQuestion, QuizResult } from "../../lib/types";
import { BackButton, Link, ProgressBar, Skeleton } from "../../components/ui";
import {
  type Answer,
  COUNTS,
  gradeChoice,
  gradeTyped,
  MODES,
  modeInfo,
  optionForKey,
  percentOf,
  progressOf,
} from "./lib";

type Source = "learned" | "all";

interface Mistake {
  id: number;
  english: string;
  chinese: string;
  userInput: string;
  correct: string;
}

type View =
  | { kind: "modes" }
  | { kind: "loading" }
  | { kind: "empty" }
  | { kind: "question"; questions: QuizQuestion[] }
  | { kind: "result"; result: QuizResult; mistakes: Mistake[] };

const MODE_ICONS = { choice: ListChecks, spelling: PenLine, listening: Headphones } as const;

function say(word: string) {
  speak(word, { lang: "en-US", rate: 0.85 });
}

function Choice<T extends string | number>({
  label,
  values,
  value,
  names,
  onPick,
}: {
  label: string;
  values: readonly T[];
  value: T;
  names?: Record<string, string>;
  onPick: (v: T) => void;
}) {
  return (
    <div class="flex flex-wrap items-center gap-2">
      <span class="w-16 shrink-0 text-sm text-slate-500 dark:text-slate-400">{label}</span>
      {values.map((v) => (
        <button
          key={v}
          type="button"
          aria-pressed={v === value}
          class={v === value ? "btn-primary px-3 py-1.5" : "btn-outline px-3 py-1.5"}
          onClick={() => onPick(v)}
        >
          {names ? names[String(v)] : v}
        </button>
      ))}
    </div>
  );
}

export function Quiz() {
  const [count, setCount] = useState(10);
  const [source, setSource] = useState<Source>("learned");
  const [view, setView] = useState<View>({ kind: "modes" });
  const [mode, setMode] = useState<QuizMode>("choice");
  const run = useRef(0);

  const start = (mode: QuizMode, from: Source = source) => {
    const mine = ++run.current;
    setMode(mode);
    setView({ kind: "loading" });
    invoke("quizGenerate", mode, count, from)
      .catch(() => [] as QuizQuestion[])
      .then((questions) => {
        if (mine !== run.current) return;
        setView(Array.isArray(questions) && questions.length ? { kind: "question", questions } : { kind: "empty" });
      });
  };
  const toModes = () => {
    run.current++;
    setView({ kind: "modes" });
  };

  if (view.kind === "loading") return <Skeleton class="h-80" />;
  if (view.kind === "empty")
    return (
      <div class="card flex flex-col items-center gap-4 py-10 text-center" data-testid="quiz-empty">
        <div class="text-slate-500 dark:text-slate-400">词库为空，先导入一些单词再测试。</div>
        {source === "learned" ? (
          // The library may well have words that are simply not learned yet.
          <div class="text-sm text-slate-500 dark:text-slate-400">
            「已学单词」还没有单词：先学习一些新词，或改用全部词库出题。
          </div>
        ) : null}
        <div class="flex flex-wrap justify-center gap-3">
          <button type="button" class="btn-primary" onClick={toModes}>
            返回
          </button>
          {source === "learned" ? (
            <button
              type="button"
              class="btn-outline"
              onClick={() => {
                setSource("all");
                start(mode, "all");
              }}
            >
              改用全部词库
            </button>
          ) : null}
        </div>
      </div>
    );
  if (view.kind === "question")
    return (
      <QuizRun
        key={run.current}
        questions={view.questions}
        onDrop={toModes}
        onResult={(result, mistakes) => setView({ kind: "result", result, mistakes })}
      />
    );
  if (view.kind === "result") return <ResultView result={view.result} mistakes={view.mistakes} onAgain={toModes} />;

  return (
    <div class="flex flex-col gap-4">
      <header class="flex items-center gap-2">
        <BackButton />
        <div>
          <h1 class="text-xl font-bold">测试中心</h1>
          <p class="text-sm text-slate-500 dark:text-slate-400">选择题、拼写、听写，错题会自动进入错题本。</p>
        </div>
      </header>
      <div class="card flex flex-col gap-3">
        <Choice label="题目数量" values={COUNTS} value={count} onPick={setCount} />
        <Choice
          label="出题范围"
          values={["learned", "all"] as const}
          value={source}
          names={{ learned: "已学单词", all: "全部词库" }}
          onPick={setSource}
        />
      </div>
      <div class="grid gap-3 sm:grid-cols-3">
        {MODES.map((m) => {
          const Icon = MODE_ICONS[m.mode];
          return (
            <button
              key={m.mode}
              type="button"
              data-testid={`quiz-mode-${m.mode}`}
              class="card flex items-center gap-3 text-left hover:border-emerald-400 focus-visible:outline-2 focus-visible:outline-emerald-500 sm:flex-col sm:items-start"
              onClick={() => start(m.mode)}
            >
              <Icon size={28} class="shrink-0 text-emerald-600 dark:text-emerald-400" />
              <span>
                <span class="block font-semibold">{m.title}</span>
                <span class="block text-sm text-slate-500 dark:text-slate-400">{m.desc}</span>
              </span>
            </button>
          );
        })}
      </div>
      <nav aria-label="更多练习" class="flex flex-wrap items-center gap-2 text-sm" data-testid="quiz-more">
        <span class="text-slate-500 dark:text-slate-400">更多练习</span>
        {MORE.map(([label, href]) => (
          <Link key={href} href={href} class="btn-outline px-3 py-1.5">
            {label}
          </Link>
        ))}
      </nav>
    </div>
  );
}

/** The other practice screens, one step away from the quiz's start. */
const MORE: readonly [string, string][] = [
  ["完形填空", "/cloze"],
  ["词汇量测试", "/vocabulary-test"],
  ["错题本", "/wrong-words"],
];

function QuizRun({
  questions,
  onDrop,
  onResult,
}: {
  questions: QuizQuestion[];
  onDrop: () => void;
  onResult: (result: QuizResult, mistakes: Mistake[]) => void;
}) {
  const [index, setIndex] = useState(0);
  const [answer, setAnswer] = useState<Answer | null>(null);
  const [input, setInput] = useState("");
  const [right, setRight] = useState(0);
  const [mistakes, setMistakes] = useState<Mistake[]>([]);
  const [submitting, setSubmitting] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const next = useRef<HTMLButtonElement>(null);
  const q = questions[index];
  const info = modeInfo(q.type);
  const last = index === questions.length - 1;

  // Listening: the word is spoken a moment after it is shown.
  useEffect(() => {
    if (q.type !== "listening") return;
    const timer = setTimeout(() => say(q.english), index === 0 ? 400 : 300);
    return () => clearTimeout(timer);
  }, [index]);

  // The focus moves as the question or its feedback is drawn, not a frame later: keys typed
  // right after Enter belong to the next field and must not be lost.
  useLayoutEffect(() => {
    if (answer) next.current?.focus();
    else field.current?.focus();
  }, [answer, index]);

  const settle = (a: Answer) => {
    if (answer) return;
    setAnswer(a);
    if (a.right) {
      setRight((n) => n + 1);
      return;
    }
    setMistakes((list) => [
      ...list,
      { id: q.id, english: q.english, chinese: q.chinese, userInput: a.text, correct: q.correct },
    ]);
    void invoke("logQuizError", q.id || q.correct_id, a.text, q.english || q.correct).catch(() => null);
  };

  // Digits pick the options of a choice question.
  useEffect(() => {
    if (q.type !== "choice") return;
    const onKey = (e: KeyboardEvent) => {
      if (e.altKey || e.ctrlKey || e.metaKey || answer) return;
      const id = optionForKey(q, e.key);
      if (id !== undefined) {
        e.preventDefault();
        settle(gradeChoice(q, id));
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  const proceed = () => {
    if (!last) {
      setIndex(index + 1);
      setAnswer(null);
      setInput("");
      return;
    }
    if (submitting) return;
    setSubmitting(true);
    invoke("quizSubmit", right, questions.length)
      .then((result) => onResult(result, mistakes))
      .catch(() => setSubmitting(false));
  };

  const submitTyped = () => {
    if (answer || !input.trim()) return;
    settle(gradeTyped(q, input));
  };

  return (
    <div class="flex flex-col gap-4" data-testid="quiz-question">
      <header class="flex items-center gap-2">
        <button
          type="button"
          onClick={onDrop}
          aria-label="返回"
          title="返回"
          class="rounded-full p-2 text-slate-600 hover:bg-slate-200 dark:text-slate-300 dark:hover:bg-slate-800"
        >
          <ArrowLeft size={20} />
        </button>
        <span class="badge bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300">
          {info.badge}
        </span>
        <span class="ml-auto text-sm text-slate-500 tabular-nums dark:text-slate-400" data-testid="quiz-position">
          {index + 1} / {questions.length}
        </span>
      </header>
      <ProgressBar value={progressOf(index, questions.length)} label="测试进度" />
      <div class="card flex flex-col gap-4">
        <h2 class="text-sm font-medium text-slate-500 dark:text-slate-400">{info.heading}</h2>
        {q.type === "choice" ? (
          <>
            <div class="text-center">
              <div class="text-3xl font-bold break-words" data-testid="quiz-word">
                {q.correct}
              </div>
              {q.phonetic ? <div class="text-slate-500 dark:text-slate-400">{q.phonetic}</div> : null}
            </div>
            <div class="grid gap-2">
              {q.options.map((o, i) => {
                const isRight = answer && o.id === q.correct_id;
                const isWrong = answer && !answer.right && o.id === answer.chosen;
                const tone = isRight
                  ? "border-emerald-500 bg-emerald-50 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-200"
                  : isWrong
                    ? "border-red-500 bg-red-50 text-red-800 dark:bg-red-500/20 dark:text-red-200"
                    : "border-slate-300 dark:border-slate-600";
                return (
                  <button
                    key={o.id}
                    type="button"
                    disabled={!!answer}
                    data-testid="quiz-option"
                    class={`btn justify-start border text-left ${tone} disabled:opacity-100`}
                    onClick={() => settle(gradeChoice(q, o.id))}
                  >
                    <span class="text-xs text-slate-400">{i + 1}</span>
                    <span class="line-clamp-2">{o.text}</span>
                  </button>
                );
              })}
            </div>
          </>
        ) : (
          <>
            {q.type === "spelling" ? (
              <div class="text-center">
                <div class="text-sm text-slate-500 dark:text-slate-400">中文释义</div>
                <div class="text-xl font-semibold whitespace-pre-line" data-testid="quiz-meaning">
                  {q.chinese || "暂无释义"}
                </div>
              </div>
            ) : (
              <div class="flex flex-col items-center gap-2">
                <button type="button" class="btn-secondary" onClick={() => say(q.english)}>
                  <Volume2 size={18} />
                  播放发音
                </button>
                <div class="text-sm text-slate-500 dark:text-slate-400">听发音后输入英文单词</div>
              </div>
            )}
            <form
              class="flex gap-2"
              onSubmit={(e) => {
                e.preventDefault();
                submitTyped();
              }}
            >
              <input
                ref={field}
                data-testid="quiz-input"
                class="min-w-0 flex-1 rounded-xl border border-slate-300 bg-white px-3 py-2 dark:border-slate-600 dark:bg-slate-800"
                placeholder="输入英文单词"
                autocomplete="off"
                autocapitalize="off"
                spellcheck={false}
                value={input}
                disabled={!!answer}
                onInput={(e) => setInput((e.target as HTMLInputElement).value)}
                onKeyDown={(e) => {
                  if (e.key === "Enter") {
                    e.preventDefault();
                    submitTyped();
                  }
                }}
              />
              {!answer ? (
                <button type="submit" class="btn-primary" disabled={!input.trim()}>
                  确认
                </button>
              ) : null}
            </form>
          </>
        )}
      </div>
      {answer ? (
        <div
          data-testid="quiz-feedback"
          class={`card flex flex-col gap-1 ${answer.right ? "border-emerald-400 bg-emerald-50 dark:bg-emerald-500/10" : "border-red-400 bg-red-50 dark:bg-red-500/10"}`}
        >
          {answer.right ? (
            <div class="font-semibold text-emerald-700 dark:text-emerald-300">回答正确</div>
          ) : (
            <>
              <div class="font-semibold text-red-700 dark:text-red-300">已加入错题本</div>
              <div class="text-sm">
                你的答案：<span class="font-medium">{answer.text || "空"}</span>
              </div>
              <div class="text-sm">
                正确答案：<span class="font-medium">{q.correct}</span>
              </div>
              {q.chinese ? <div class="text-sm whitespace-pre-line">释义：{q.chinese}</div> : null}
            </>
          )}
        </div>
      ) : null}
      {answer ? (
        <button ref={next} type="button" class="btn-primary py-3" disabled={submitting} onClick={proceed}>
          {last ? "查看结果" : "下一题"}
        </button>
      ) : null}
    </div>
  );
}

function ResultView({ result, mistakes, onAgain }: { result: QuizResult; mistakes: Mistake[]; onAgain: () => void }) {
  return (
    <div class="flex flex-col gap-4" data-testid="quiz-result">
      <div class="card flex flex-col items-center gap-2 py-8 text-center">
        {result.perfect ? (
          <Trophy size={48} class="text-amber-500" />
        ) : (
          <CircleCheckBig size={48} class="text-emerald-500" />
        )}
        <div class="text-lg font-semibold">测试完成</div>
        <div>
          正确 {result.correct} / {result.total}
        </div>
        <div class="text-3xl font-bold tabular-nums">{percentOf(result.correct, result.total)}%</div>
        <span class="badge bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300">
          +{result.xp_gained} XP
        </span>
      </div>
      {mistakes.length ? (
        <div class="card flex flex-col gap-2" data-testid="quiz-mistakes">
          <h2 class="font-semibold">本次错题</h2>
          {mistakes.map((m, i) => (
            <div key={i} class="flex gap-3 border-t border-slate-100 pt-2 text-sm dark:border-slate-800">
              <span class="font-medium">{m.english}</span>
              <span class="truncate text-slate-500 dark:text-slate-400">{m.chinese}</span>
            </div>
          ))}
        </div>
      ) : null}
      <div class="flex flex-wrap justify-center gap-3">
        <button type="button" class="btn-primary" onClick={onAgain}>
          再测一次
        </button>
        {mistakes.length ? (
          <button type="button" class="btn-outline" onClick={() => navigate("/wrong-words")}>
            查看错题本
          </button>
        ) : null}
      </div>
    </div>
  );
}
