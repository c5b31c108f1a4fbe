// "/": the day at a glance.
import { useEffect, useRef, useState } from "preact/hooks";
import {
  BookOpenText,
  ChartLine,
  ChevronRight,
  Circle,
  CircleCheck,
  Flame,
  Gauge,
  ListChecks,
  ScanSearch,
  Sparkles,
  TextCursorInput,
} from "lucide-preact";
import { invoke } from "../../lib/core";
import { useLoad } from "../../lib/load";
import { navigate } from "../../lib/router";
import type { DailyTasks, ReviewEntry, HomeStats, ImportStatus, LearningReport, LibraryWord } from "../../lib/types";
import { Link, ProgressBar, Skeleton } from "../../components/ui";
import { DamageNotice } from "./DamageNotice";
import {
  dueBadge,
  FIRST_QUOTE,
  greeting,
  importPercent,
  libraryBadge,
  QUOTES,
  quoteIndex,
  splitQueue,
  taskPercent,
} from "./lib";

interface Loaded {
  stats: HomeStats | null;
  due: ReviewEntry[];
  tasks: DailyTasks | null;
  report: LearningReport | null;
  reminder: string;
  error: string | null;
  importing: ImportStatus | null;
}

const EMPTY: Loaded = { stats: null, due: [], tasks: null, report: null, reminder: "", error: null, importing: null };

/** How often home asks how far the first-run import has come. */
const IMPORT_POLL_MS = 500;

const SHORTCUTS: readonly { title: string; sub: string; href: string; icon: typeof Sparkles }[] = [
  { title: "文章学词", sub: "阅读中提取生词", href: "/reading", icon: BookOpenText },
  { title: "跨屏取词", sub: "查词与收藏", href: "/lookup", icon: ScanSearch },
  { title: "词汇量测试", sub: "5 分钟评估水平", href: "/vocabulary-test", icon: Gauge },
  { title: "学习分析", sub: "遗忘曲线与复习压力", href: "/analysis", icon: ChartLine },
  // The practice screens that no other entry of home or the bar reaches.
  { title: "测试中心", sub: "选择、拼写与听写", href: "/quiz", icon: ListChecks },
  { title: "完形填空", sub: "在例句里补全单词", href: "/cloze", icon: TextCursorInput },
];

function messageOf(reason: unknown): string {
  return reason instanceof Error && reason.message ? reason.message : "数据加载失败";
}

function num(n: number | null | undefined): number {
  return typeof n === "number" && Number.isFinite(n) ? n : 0;
}

/** The dashboard's records; only the statistics and the due queue are needed, their failure is the error. */
async function loadDashboard(): Promise<Loaded> {
  const orNothing = <T,>(p: Promise<T>) => p.catch(() => null);
  const [stats, due, notes, tasks, report, importing] = await Promise.allSettled([
    invoke("stats"),
    invoke("due"),
    orNothing(invoke("checkNotifications")),
    orNothing(invoke("dailyTasks")),
    orNothing(invoke("learningReport")),
    orNothing(invoke("importStatus")),
  ]);
  const check = notes.status === "fulfilled" ? notes.value : null;
  const dueToday = num(check?.due_today);
  return {
    stats: stats.status === "fulfilled" ? stats.value : null,
    due: due.status === "fulfilled" && Array.isArray(due.value) ? due.value : [],
    tasks: tasks.status === "fulfilled" ? tasks.value : null,
    report: report.status === "fulfilled" ? report.value : null,
    reminder: check?.should_remind && dueToday > 0 ? `还有 ${dueToday} 个词待复习` : "",
    error:
      stats.status === "rejected" ? messageOf(stats.reason) : due.status === "rejected" ? messageOf(due.reason) : null,
    importing: importing.status === "fulfilled" && importing.value?.running ? importing.value : null,
  };
}

/**
 * While the first-run import runs: its newest state, asked for every IMPORT_POLL_MS; `reload`
 * runs whenever a list has finished and once more when the import has ended.
 */
function useImportProgress(start: ImportStatus | null, reload: () => void): ImportStatus | null {
  const [status, setStatus] = useState<ImportStatus | null>(null);
  const reloadRef = useRef(reload);
  reloadRef.current = reload;
  useEffect(() => {
    if (start?.running) setStatus(start);
  }, [start]);
  useEffect(() => {
    if (!status?.running) return;
    let alive = true;
    const timer = setTimeout(() => {
      invoke("importStatus")
        .catch(() => null)
        .then((next) => {
          if (!alive) return;
          if (next?.running) {
            if (next.done !== status.done) reloadRef.current();
            setStatus({ ...next });
          } else {
            setStatus(null);
            reloadRef.current();
          }
        });
    }, IMPORT_POLL_MS);
    return () => {
      alive = false;
      clearTimeout(timer);
    };
  }, [status]);
  return status;
}

function ImportProgress({ status, large }: { status: ImportStatus; large: boolean }) {
  const percent = importPercent(status);
  return (
    <div
      class={`card flex flex-col gap-2 ${large ? "items-center py-10 text-center" : ""}`}
      data-testid="home-importing"
      role="status"
      aria-live="polite"
    >
      <div class={large ? "text-xl font-bold" : "font-semibold"}>正在准备词库…</div>
      <div class="text-sm text-slate-500 dark:text-slate-400">
        首次启动，正在导入默认词表 {status.done} / {status.total}
        {status.words > 0 ? ` · 已导入 ${status.words} 个单词` : ""}
      </div>
      <div class="w-full">
        <ProgressBar value={percent} label="词库准备进度" />
      </div>
    </div>
  );
}

/** The first words of the library list in the learner's study level and order. */
async function loadWords(): Promise<LibraryWord[]> {
  const s = await invoke("getFullSettings");
  const list = await invoke("words", "", s.study_level ?? "", 1, s.word_sort || "default");
  return Array.isArray(list) ? list : [];
}

export function Home() {
  const [quote, setQuote] = useState(FIRST_QUOTE);
  useEffect(() => setQuote(QUOTES[quoteIndex(new Date())]), []);
  const [round, setRound] = useState(0);
  const dashboard = useLoad(loadDashboard, [round]);
  const wordList = useLoad(loadWords, [round]);
  // A reload keeps what is on show until the new answer is there.
  const shown = useRef<{ data?: Loaded; words?: LibraryWord[] }>({});
  if (dashboard.data) shown.current.data = dashboard.data;
  if (wordList.data) shown.current.words = wordList.data;
  const words = (wordList.loading ? shown.current.words : wordList.data) ?? [];
  const data = (dashboard.loading ? shown.current.data : dashboard.data) ?? EMPTY;
  const loading = dashboard.loading && !shown.current.data;
  const error = data.error;
  const importing = useImportProgress(data.importing, () => setRound((r) => r + 1));

  const hello = greeting(new Date().getHours());
  const stats = data.stats;
  const header = (withStreak: boolean) => (
    <header class="flex items-start gap-3">
      <div class="min-w-0 flex-1">
        <h1 class="text-2xl font-bold tracking-tight">Lexiwell</h1>
        <div class="mt-1 text-slate-600 dark:text-slate-300" data-testid="greeting">
          {hello.glyph ? <span class="mr-1">{hello.glyph}</span> : null}
          {hello.text}
        </div>
        <div
          class="mt-2 rounded-xl bg-emerald-50 px-3 py-2 text-sm text-emerald-800 dark:bg-emerald-500/10 dark:text-emerald-300"
          data-testid="quote"
        >
          {quote}
        </div>
      </div>
      {withStreak && stats && num(stats.streak_days) > 0 ? (
        <span class="badge gap-1 bg-orange-100 px-3 py-1 text-orange-700 dark:bg-orange-500/20 dark:text-orange-300">
          <Flame size={14} />
          {stats.streak_days} 天
        </span>
      ) : null}
    </header>
  );

  if (loading)
    return (
      <div class="flex flex-col gap-4" data-testid="home-loading">
        {header(false)}
        <Skeleton class="h-28" />
        <div class="grid grid-cols-3 gap-3">
          <Skeleton class="h-20" />
          <Skeleton class="h-20" />
          <Skeleton class="h-20" />
        </div>
        <Skeleton class="h-40" />
      </div>
    );

  if (error)
    return (
      <div class="flex flex-col gap-4">
        {header(true)}
        <div class="card flex flex-col items-center gap-2 py-8 text-center" data-testid="home-error">
          <div class="flex h-12 w-12 items-center justify-center rounded-full bg-red-100 text-2xl font-bold text-red-600 dark:bg-red-500/20 dark:text-red-300">
            !
          </div>
          <div class="text-lg font-semibold">加载失败</div>
          <div class="text-sm break-all text-slate-500 dark:text-slate-400">{error}</div>
          <button type="button" class="btn-primary mt-2" onClick={() => location.reload()}>
            重试
          </button>
        </div>
      </div>
    );

  if (importing && (!stats || num(stats.total_count) === 0))
    return (
      <div class="flex flex-col gap-4">
        {header(true)}
        <ImportProgress status={importing} large={true} />
      </div>
    );

  if (!stats || num(stats.total_count) === 0)
    return (
      <div class="flex flex-col gap-4">
        {header(true)}
        <DamageNotice />
        <div class="card flex flex-col items-center gap-2 py-10 text-center" data-testid="home-empty">
          <div class="text-xl font-bold">Lexiwell</div>
          <div class="text-slate-500 dark:text-slate-400">先导入词库，开始学习。</div>
          <button type="button" class="btn-primary mt-2" onClick={() => navigate("/words")}>
            导入词库
          </button>
        </div>
      </div>
    );

  const { tasks, report, due, reminder } = data;
  // What the review screen opens: the due words and the new words the queue adds. The day is
  // finished only when that is nothing at all.
  const fresh = splitQueue(due).fresh;
  const finished = num(stats.due_count) === 0 && num(stats.new_count) === 0 && fresh === 0;
  const showProgress =
    !finished && (num(stats.today_reviewed) > 0 || num(stats.new_count) > 0 || num(stats.due_count) > 0);
  const percent = tasks ? num(tasks.percent) : 0;
  const perfect = report?.plan_summary?.perfect === true;
  const nextStep = report?.next_step ?? null;

  return (
    <div class="flex flex-col gap-4" data-testid="home">
      {header(true)}
      <DamageNotice />

      {importing ? <ImportProgress status={importing} large={false} /> : null}

      {reminder ? (
        <div
          class="flex items-center gap-2 rounded-2xl border border-amber-200 bg-amber-50 px-4 py-3 text-amber-900 dark:border-amber-500/30 dark:bg-amber-500/10 dark:text-amber-200"
          data-testid="reminder"
        >
          <span class="text-amber-500">●</span>
          <span class="flex-1 text-sm">
            <span>{reminder}</span>
            {fresh > 0 ? <span class="text-amber-700 dark:text-amber-300"> · 新词 {fresh}</span> : null}
          </span>
          <button type="button" class="btn-primary px-3 py-1 text-xs" onClick={() => navigate("/review-mms")}>
            去复习
          </button>
        </div>
      ) : null}

      {tasks ? <TasksCard tasks={tasks} /> : null}

      <Link href="/report" class="card flex items-center gap-3 hover:border-emerald-300 dark:hover:border-emerald-700">
        <div class="min-w-0 flex-1">
          <div class="font-semibold">今日建议</div>
          <div class="truncate text-sm text-slate-500 dark:text-slate-400">
            {perfect ? "完美学习日" : nextStep ? nextStep.title : "学习报告 · 明日建议"}
          </div>
        </div>
        {perfect ? (
          <span class="badge bg-purple-100 text-purple-800 dark:bg-purple-500/20 dark:text-purple-300">完美</span>
        ) : nextStep ? (
          <span class="badge bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300">
            {nextStep.count}
          </span>
        ) : null}
        <ChevronRight size={18} class="text-slate-400" />
      </Link>

      {finished ? (
        <div class="card flex items-center gap-3" data-testid="finished-card">
          <Sparkles size={28} class="text-amber-500" />
          <div>
            <div class="font-semibold">今日已完成</div>
            <div class="text-sm text-slate-500 dark:text-slate-400">明天继续保持</div>
          </div>
        </div>
      ) : null}

      <div class="grid grid-cols-3 gap-3">
        {(
          [
            ["待复习", stats.due_count, "tile-due"],
            ["已掌握", stats.mastered_count, "tile-mastered"],
            ["今日", stats.today_reviewed, "tile-today"],
          ] as const
        ).map(([label, value, id]) => (
          <div key={id} class="card px-2 py-3 text-center">
            <div class="text-2xl font-bold tabular-nums" data-testid={id}>
              {num(value)}
            </div>
            <div class="text-xs text-slate-500 dark:text-slate-400">{label}</div>
          </div>
        ))}
      </div>

      {showProgress ? (
        <div class="card flex flex-col gap-2" data-testid="today-progress">
          <div class="flex items-center justify-between text-sm">
            <span class="font-semibold">今日进度</span>
            <span class="text-slate-500 dark:text-slate-400">今日完成 {percent}%</span>
          </div>
          <ProgressBar value={percent} label="今日进度" />
        </div>
      ) : null}

      {!finished ? (
        <div class="card flex flex-col gap-3" data-testid="due-card">
          <div class="flex items-center justify-between">
            <span class="font-semibold">待复习</span>
            <span
              class="badge bg-amber-100 text-amber-800 tabular-nums dark:bg-amber-500/20 dark:text-amber-300"
              data-testid="due-split"
            >
              待复习 {num(stats.due_count)} · 新词 {fresh}
            </span>
          </div>
          {due.length === 0 ? (
            <div class="text-sm text-slate-500 dark:text-slate-400">暂无待复习单词</div>
          ) : (
            <ul class="flex flex-col gap-2">
              {due.slice(0, 4).map((w) => (
                <li key={w.id} class="flex items-center gap-3">
                  <span class="font-medium" lang="en">
                    {w.english}
                  </span>
                  <span class="min-w-0 flex-1 truncate text-sm text-slate-500 dark:text-slate-400">{w.chinese}</span>
                  <span class="badge bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300">
                    {dueBadge(w)}
                  </span>
                </li>
              ))}
            </ul>
          )}
          <button type="button" class="btn-primary w-full" onClick={() => navigate("/review-mms")}>
            去复习
          </button>
        </div>
      ) : null}

      <div class="grid grid-cols-2 gap-3">
        {SHORTCUTS.map((s) => (
          <Link
            key={s.href}
            href={s.href}
            class="card flex items-start gap-2 px-3 hover:border-emerald-300 dark:hover:border-emerald-700"
          >
            <s.icon size={20} class="mt-0.5 shrink-0 text-emerald-600 dark:text-emerald-400" />
            <div class="min-w-0">
              <div class="font-semibold">{s.title}</div>
              <div class="text-xs text-slate-500 dark:text-slate-400">{s.sub}</div>
            </div>
          </Link>
        ))}
      </div>

      <div class="card grid grid-cols-3 gap-2 text-center text-sm">
        <div>
          <div class="text-lg font-semibold tabular-nums" data-testid="count-total">
            {num(stats.total_count)}
          </div>
          <div class="text-xs text-slate-500 dark:text-slate-400">总词数</div>
        </div>
        <div>
          <div
            class="text-lg font-semibold text-green-600 tabular-nums dark:text-green-400"
            data-testid="count-correct"
          >
            {num(stats.today_correct)}
          </div>
          <div class="text-xs text-slate-500 dark:text-slate-400">今日正确</div>
        </div>
        <div>
          <div class="text-lg font-semibold text-red-600 tabular-nums dark:text-red-400" data-testid="count-incorrect">
            {num(stats.today_incorrect)}
          </div>
          <div class="text-xs text-slate-500 dark:text-slate-400">今日错误</div>
        </div>
      </div>

      <div class="card flex flex-col gap-2">
        <div class="flex items-center justify-between">
          <span class="font-semibold">词库</span>
          <button type="button" class="btn-outline px-3 py-1 text-xs" onClick={() => navigate("/words")}>
            查看全部 <ChevronRight size={14} />
          </button>
        </div>
        {words.length === 0 ? (
          <div class="text-sm text-slate-500 dark:text-slate-400">暂无单词</div>
        ) : (
          <ul class="flex max-h-80 flex-col gap-1 overflow-y-auto" data-testid="library-list">
            {words.slice(0, 15).map((w) => (
              <li key={w.id}>
                <Link
                  href={`/word-detail?id=${w.id}`}
                  class="flex items-center gap-3 rounded-lg px-2 py-1.5 hover:bg-slate-50 dark:hover:bg-slate-800"
                >
                  <span class="font-medium" lang="en">
                    {w.english}
                  </span>
                  <span class="min-w-0 flex-1 truncate text-sm text-slate-500 dark:text-slate-400">{w.chinese}</span>
                  <LibraryBadge word={w} />
                </Link>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}

const LIBRARY_TONES = {
  已学: "bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300",
  学习中: "bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300",
  新词: "bg-blue-100 text-blue-800 dark:bg-blue-500/20 dark:text-blue-300",
} as const;

function LibraryBadge({ word }: { word: LibraryWord }) {
  const label = libraryBadge(word);
  return <span class={`badge ${LIBRARY_TONES[label]}`}>{label}</span>;
}

function TasksCard({ tasks }: { tasks: DailyTasks }) {
  const badge = tasks.perfect_checkin ? "完美" : tasks.checked_in ? "已打卡" : "未完成";
  const tone = tasks.perfect_checkin
    ? "bg-purple-100 text-purple-800 dark:bg-purple-500/20 dark:text-purple-300"
    : tasks.checked_in
      ? "bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300"
      : "bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300";
  return (
    <div class="card flex flex-col gap-3" data-testid="tasks-card">
      <div class="flex items-center gap-3">
        <div class="min-w-0 flex-1">
          <div class="flex items-center gap-2">
            <span class="font-semibold">每日任务</span>
            <span class={`badge ${tone}`}>{badge}</span>
          </div>
          <div class="mt-1 text-sm text-slate-500 dark:text-slate-400">
            完成 {num(tasks.completed)} / {num(tasks.total)} · 连续 {num(tasks.streak_days)} 天
          </div>
        </div>
        <div class="flex h-14 w-14 shrink-0 items-center justify-center rounded-full border-4 border-emerald-500 text-sm font-bold tabular-nums">
          {num(tasks.percent)}%
        </div>
      </div>
      <ProgressBar value={num(tasks.percent)} label="每日任务" />
      <ul class="flex flex-col gap-2">
        {(tasks.tasks ?? []).map((t) => {
          const complete = num(t.done) >= num(t.target);
          return (
            <li key={t.key}>
              <Link
                href={t.href}
                class="flex flex-col gap-1 rounded-lg px-1 py-1 hover:bg-slate-50 dark:hover:bg-slate-800"
              >
                <div class="flex items-center gap-2 text-sm">
                  {complete ? (
                    <CircleCheck size={18} class="text-green-600 dark:text-green-400" />
                  ) : (
                    <Circle size={18} class="text-slate-400" />
                  )}
                  <span class="flex-1">{t.title}</span>
                  <span class="text-slate-500 tabular-nums dark:text-slate-400">
                    {num(t.done)} / {num(t.target)} {t.unit}
                  </span>
                </div>
                <div class="ml-7 h-1 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
                  <div
                    class={`h-full rounded-full ${complete ? "bg-green-500" : "bg-amber-500"}`}
                    style={{ width: `${taskPercent(num(t.done), num(t.target))}%` }}
                  />
                </div>
              </Link>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
