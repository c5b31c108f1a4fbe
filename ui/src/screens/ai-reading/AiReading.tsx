// "/ai-reading": a passage at the chosen level with multiple-choice questions and the score.
import { useRef, useState } from "preact/hooks";
import { Check, RefreshCw, RotateCcw, X } from "lucide-preact";
import { invoke } from "../../lib/core";
import { LatestOnly } from "../../lib/load";
import type { ReadingPassage } from "../../lib/types";
import { notify } from "../../frame/notices";
import { BackButton, Skeleton } from "../../components/ui";
import { ChoiceGroup } from "../../components/choice-group";
import { LETTERS, LEVELS, answeredCount, levelLabel, optionState, score, verdict, type Level } from "./lib";

type Phase = "setup" | "loading" | "reading";

const OPTION_TONE = {
  plain: "border-slate-200 dark:border-slate-700",
  right: "border-emerald-500 bg-emerald-50 text-emerald-800 dark:bg-emerald-500/15 dark:text-emerald-200",
  wrong: "border-red-500 bg-red-50 text-red-800 dark:bg-red-500/15 dark:text-red-200",
};

export function AiReading() {
  const [phase, setPhase] = useState<Phase>("setup");
  const [level, setLevel] = useState<Level>("cet4");
  const [passage, setPassage] = useState<ReadingPassage | null>(null);
  const [selected, setSelected] = useState<(string | undefined)[]>([]);
  const [submitted, setSubmitted] = useState(false);
  const latest = useRef(new LatestOnly());

  const generate = () => {
    setPhase("loading");
    setSelected([]);
    setSubmitted(false);
    latest.current.start(invoke("generateReading", [], level), (outcome) => {
      if (outcome.ok && outcome.data) {
        setPassage(outcome.data);
        setPhase("reading");
      } else {
        notify("生成失败，请重试", "error");
        setPhase("setup");
      }
    });
  };

  const header = (
    <header class="flex items-center gap-2">
      <BackButton />
      <h1 class="text-xl font-bold">阅读理解</h1>
      <span class="badge bg-emerald-100 text-emerald-700 dark:bg-emerald-500/20 dark:text-emerald-300">
        基于已学单词生成
      </span>
    </header>
  );

  if (phase === "setup")
    return (
      <div class="flex flex-col gap-4" data-testid="ai-reading-setup">
        {header}
        <div class="card">
          <div class="font-semibold">精选阅读文章</div>
          <p class="mt-1 text-sm text-slate-600 dark:text-slate-300">阅读精选文章和真实百科内容，在语境中巩固词汇。</p>
        </div>
        <div class="card">
          <div class="mb-2 font-semibold">难度</div>
          <ChoiceGroup label="难度" options={LEVELS} value={level} onChange={setLevel} />
        </div>
        <button type="button" class="btn-primary py-3" onClick={generate}>
          生成阅读文章
        </button>
      </div>
    );

  if (phase === "loading" || !passage)
    return (
      <div class="flex flex-col gap-4" data-testid="ai-reading-loading">
        {header}
        <div class="card flex flex-col items-center gap-1 py-8 text-center">
          <div class="font-semibold">正在加载...</div>
          <div class="text-sm text-slate-500 dark:text-slate-400">正在挑选文章</div>
        </div>
        <Skeleton class="h-48" />
      </div>
    );

  const questions = passage.questions ?? [];
  const total = questions.length;
  const answered = answeredCount(selected, total);
  const right = score(questions, selected);
  const choose = (qi: number, option: string) => {
    if (submitted) return;
    const next = selected.slice();
    next[qi] = option;
    setSelected(next);
  };

  return (
    <div class="flex flex-col gap-4" data-testid="ai-reading">
      {header}
      <div class="flex items-center justify-between">
        <span class="badge bg-slate-200 text-slate-700 dark:bg-slate-800 dark:text-slate-200">{levelLabel(level)}</span>
        <button type="button" class="btn-outline" onClick={generate}>
          <RefreshCw size={16} />
          换一篇
        </button>
      </div>
      <article class="card">
        <h2 class="mb-2 text-lg font-bold" data-testid="passage-title">
          {passage.title || "阅读文章"}
        </h2>
        <div
          class="leading-relaxed whitespace-pre-line text-slate-800 dark:text-slate-200"
          data-testid="passage-content"
        >
          {passage.content || "文章内容生成中..."}
        </div>
      </article>
      {total > 0 ? (
        <section class="card flex flex-col gap-4" data-testid="questions">
          <div class="font-semibold">阅读理解题</div>
          {questions.map((q, qi) => (
            <fieldset key={qi} class="flex flex-col gap-2">
              <legend class="mb-1 font-medium">
                {qi + 1}. {q.question}
              </legend>
              {q.options.map((option, oi) => {
                const state = optionState(q, option, selected[qi], submitted);
                const chosen = selected[qi] === option;
                return (
                  <button
                    type="button"
                    key={oi}
                    disabled={submitted}
                    aria-pressed={chosen}
                    data-testid={`option-${qi}-${oi}`}
                    class={`flex items-start gap-2 rounded-xl border px-3 py-2 text-left text-sm transition-colors disabled:cursor-default ${
                      OPTION_TONE[state]
                    } ${chosen && !submitted ? "border-emerald-500 ring-2 ring-emerald-500/40" : ""}`}
                    onClick={() => choose(qi, option)}
                  >
                    <span class="font-semibold">{LETTERS[oi] ?? oi + 1}.</span>
                    <span class="flex-1">{option}</span>
                    {state === "right" ? <Check size={16} aria-label="正确" /> : null}
                    {state === "wrong" ? <X size={16} aria-label="错误" /> : null}
                  </button>
                );
              })}
            </fieldset>
          ))}
          {submitted ? (
            <div class="flex flex-col items-center gap-1 py-2 text-center" data-testid="reading-result">
              <div class="text-3xl font-bold">
                {right}/{total}
              </div>
              <div class="text-slate-600 dark:text-slate-300">{verdict(right, total)}</div>
              <div class="mt-2 flex gap-2">
                <button type="button" class="btn-primary" onClick={generate}>
                  <RefreshCw size={16} />
                  换一篇
                </button>
                <button
                  type="button"
                  class="btn-secondary"
                  onClick={() => {
                    setSelected([]);
                    setSubmitted(false);
                  }}
                >
                  <RotateCcw size={16} />
                  重做
                </button>
              </div>
            </div>
          ) : (
            <button
              type="button"
              class="btn-primary"
              disabled={answered < total}
              onClick={() => setSubmitted(true)}
              data-testid="submit-answers"
            >
              提交答案 ({answered}/{total})
            </button>
          )}
        </section>
      ) : null}
      {passage.vocabulary?.length ? (
        <section class="card">
          <div class="mb-2 font-semibold">文中重点词汇</div>
          <div class="flex flex-wrap gap-2">
            {passage.vocabulary.map((w) => (
              <span key={w} class="badge bg-sky-100 text-sky-800 dark:bg-sky-500/20 dark:text-sky-200">
                {w}
              </span>
            ))}
          </div>
        </section>
      ) : null}
    </div>
  );
}
