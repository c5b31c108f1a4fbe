// "/wrong-words": the wrong-word book with its groups, the advice of the day, and special
// review queues handed to the MMS review screen.
import { useState } from "preact/hooks";
import { invoke } from "../../lib/core";
import { useLoad } from "../../lib/load";
import { navigate } from "../../lib/router";
import type { ErrorAnalysis, WrongWordGroup, WrongWordsAdvice } from "../../lib/types";
import { notify } from "../../frame/notices";
import { BackButton, Link, Skeleton } from "../../components/ui";
import { emptyText, errorCount, TABS, visibleWords } from "./lib";

interface Book {
  analysis: ErrorAnalysis | null;
  advice: WrongWordsAdvice | null;
}

async function loadBook(): Promise<Book> {
  const [analysis, advice] = await Promise.all([
    invoke("errorAnalysis").catch(() => null),
    invoke("wrongWordsAdvice").catch(() => null),
  ]);
  return { analysis, advice };
}

function Tile({ label, value, testId }: { label: string; value: number; testId: string }) {
  return (
    <div class="card flex flex-col items-center gap-1 p-3 text-center">
      <span class="text-2xl font-bold tabular-nums" data-testid={testId}>
        {value}
      </span>
      <span class="text-xs text-slate-500 dark:text-slate-400">{label}</span>
    </div>
  );
}

export function WrongWords() {
  const loaded = useLoad(loadBook, []);
  const [tab, setTab] = useState<WrongWordGroup>("recent");
  const [search, setSearch] = useState("");
  const [preparing, setPreparing] = useState<string | null>(null);

  const startReview = async (kind: string, limit: number) => {
    if (preparing) return;
    setPreparing(kind);
    try {
      const r = await invoke("createWrongWordsReviewQueue", kind, limit);
      if (!r || !r.success || !r.count) {
        notify("这组错题暂时为空", "info");
      } else {
        notify(`已准备 ${r.count} 个错题，开始专项复习`, "success");
        navigate("/review-mms?queue=wrong_words");
      }
    } catch {
      notify("创建复习队列失败", "error");
    } finally {
      setPreparing(null);
    }
  };

  const header = (
    <header class="flex items-center gap-2">
      <BackButton />
      <div>
        <h1 class="text-xl font-bold">错题本</h1>
        <p class="text-sm text-slate-500 dark:text-slate-400">把测验错误沉淀成专项复习</p>
      </div>
    </header>
  );

  if (loaded.loading)
    return (
      <div class="flex flex-col gap-4">
        {header}
        <div class="grid grid-cols-3 gap-3">
          <Skeleton class="h-20" />
          <Skeleton class="h-20" />
          <Skeleton class="h-20" />
        </div>
        <Skeleton class="h-48" />
      </div>
    );

  const analysis = loaded.data?.analysis ?? null;
  const advice = loaded.data?.advice ?? null;
  const profile = analysis?.profile;
  const total = profile?.total_errors ?? 0;
  const groups = analysis?.patterns ?? [];
  const group = groups.find((g) => g.key === tab);
  const words = visibleWords(group, search);
  const tabInfo = TABS.find((t) => t.key === tab) ?? TABS[0];

  return (
    <div class="flex flex-col gap-4">
      {header}
      <div class="grid grid-cols-3 gap-3">
        <Tile label="错误记录" value={total} testId="wrong-total" />
        <Tile label="错词数量" value={profile?.unique_wrong_words ?? 0} testId="wrong-unique" />
        <Tile label="顽固词" value={profile?.stubborn_count ?? 0} testId="wrong-stubborn" />
      </div>

      {advice && advice.summary.total_errors > 0 ? (
        <section class="card flex flex-col gap-3" data-testid="wrong-advice">
          <div class="flex flex-wrap items-center gap-2">
            <h2 class="font-semibold">今日错题建议</h2>
            <span class="badge bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300">
              {advice.summary.focus_title}
            </span>
          </div>
          <p class="text-sm">{advice.summary.message}</p>
          {advice.focus_words.length ? (
            <div class="flex flex-wrap gap-2">
              {advice.focus_words.map((w) => (
                <Link
                  key={w.word_id}
                  href={`/word-detail?id=${w.word_id}`}
                  class="badge bg-slate-100 text-slate-800 hover:bg-slate-200 dark:bg-slate-800 dark:text-slate-100"
                >
                  {w.english}
                </Link>
              ))}
            </div>
          ) : null}
          <ol class="grid gap-3 sm:grid-cols-3">
            {advice.steps.map((step, i) => (
              <li key={step.key} class="flex flex-col gap-2 rounded-xl bg-slate-50 p-3 dark:bg-slate-800/60">
                <div class="flex items-center gap-2 font-medium">
                  <span class="flex h-6 w-6 items-center justify-center rounded-full bg-emerald-600 text-xs text-white">
                    {i + 1}
                  </span>
                  {step.title}
                </div>
                <p class="flex-1 text-xs text-slate-500 dark:text-slate-400">{step.desc}</p>
                {"action" in step ? (
                  <button
                    type="button"
                    class="btn-primary py-1.5"
                    disabled={preparing !== null}
                    onClick={() => void startReview(step.action, step.limit || 10)}
                  >
                    {preparing === step.action ? "准备中..." : "开始复习"}
                  </button>
                ) : (
                  <button type="button" class="btn-outline py-1.5" onClick={() => navigate(step.href)}>
                    去完成
                  </button>
                )}
              </li>
            ))}
          </ol>
        </section>
      ) : null}

      <input
        type="search"
        class="rounded-xl border border-slate-300 bg-white px-3 py-2 dark:border-slate-600 dark:bg-slate-900"
        placeholder="搜索错题..."
        aria-label="搜索错题"
        value={search}
        onInput={(e) => setSearch((e.target as HTMLInputElement).value)}
      />

      {!groups.length || total === 0 ? (
        <div class="card flex flex-col items-center gap-3 py-10 text-center" data-testid="wrong-empty">
          <div class="text-lg font-semibold">还没有错题</div>
          <div class="text-sm text-slate-500 dark:text-slate-400">完成拼写或测验后，错误会自动出现在这里。</div>
          <button type="button" class="btn-primary" onClick={() => navigate("/quiz")}>
            去测验
          </button>
        </div>
      ) : (
        <section class="flex flex-col gap-3">
          <div role="tablist" class="flex gap-2">
            {TABS.map((t) => (
              <button
                key={t.key}
                type="button"
                role="tab"
                aria-selected={t.key === tab}
                class={t.key === tab ? "btn-primary flex-1 py-1.5" : "btn-outline flex-1 py-1.5"}
                onClick={() => setTab(t.key)}
              >
                {t.label}
              </button>
            ))}
          </div>
          <div class="flex flex-wrap items-center gap-2">
            <span class="font-semibold">{group?.name}</span>
            <span class="text-sm text-slate-500 tabular-nums dark:text-slate-400" data-testid="wrong-visible">
              {words.length}
            </span>
            <button
              type="button"
              class="btn-secondary ml-auto py-1.5"
              disabled={preparing !== null}
              onClick={() => void startReview(tab, 30)}
            >
              {preparing === tab ? "准备中..." : tabInfo.button}
            </button>
          </div>
          {words.length === 0 ? (
            <div class="card py-8 text-center text-sm text-slate-500 dark:text-slate-400">{emptyText(tab, search)}</div>
          ) : (
            words.map((w, i) => {
              const n = errorCount(w);
              return (
                <article key={`${w.word_id}-${i}`} class="card flex flex-col gap-1" data-testid="wrong-word">
                  <div class="flex items-start gap-2">
                    <Link href={`/word-detail?id=${w.word_id}`} class="text-lg font-semibold hover:underline">
                      {w.english}
                    </Link>
                    <span
                      class={`badge ml-auto ${n >= 2 ? "bg-red-100 text-red-700 dark:bg-red-500/20 dark:text-red-300" : "bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300"}`}
                    >
                      错 {n} 次
                    </span>
                  </div>
                  <div class="line-clamp-2 text-sm text-slate-600 dark:text-slate-300">{w.chinese || "暂无释义"}</div>
                  {w.user_input ? <div class="text-xs">你的答案：{w.user_input}</div> : null}
                  {w.correct_word ? <div class="text-xs">正确答案：{w.correct_word}</div> : null}
                  {w.created_at ? (
                    <div class="text-xs text-slate-500 dark:text-slate-400">记录时间：{w.created_at}</div>
                  ) : null}
                  <div class="mt-1 flex gap-2">
                    <button
                      type="button"
                      class="btn-outline py-1"
                      disabled={preparing !== null}
                      onClick={() => void startReview(tab, 30)}
                    >
                      专项复习
                    </button>
                    <button type="button" class="btn-outline py-1" onClick={() => navigate("/lookup")}>
                      查词
                    </button>
                  </div>
                </article>
              );
            })
          )}
        </section>
      )}
    </div>
  );
}
