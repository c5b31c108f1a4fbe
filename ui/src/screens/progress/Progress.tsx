// "/progress": level, overview, the daily report, the 90-day calendar, achievements and errors.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { FileText } from "lucide-preact";
import { invoke } from "../../lib/core";
import { posShares } from "../../lib/format";
import type {
  AchievementsData,
  CalendarDay,
  ErrorAnalysis,
  LevelCount,
  ProgressExtras,
  ProgressSummary,
  WordDetail,
  WrongWordRow,
} from "../../lib/types";
import { BackButton, ProgressBar, Skeleton } from "../../components/ui";
import { barHeight, calendarCells, calendarFigures, levelLabel, reportLines, weekAccuracy } from "./lib";
import { TabBar } from "../../components/tab-bar";

const TABS = ["概览", "日报", "日历", "成就", "错误"] as const;
type Tab = (typeof TABS)[number];

const num = (n: number | null | undefined) => (typeof n === "number" && Number.isFinite(n) ? n : 0);

/** A request whose failure leaves its part empty. */
function useQuiet<T>(request: () => Promise<T>): T | null {
  const [value, setValue] = useState<T | null>(null);
  useEffect(() => {
    let live = true;
    request().then(
      (v) => live && setValue(v),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return value;
}

export function Progress() {
  const progress = useQuiet(() => invoke("progress"));
  const achievements = useQuiet(() => invoke("achievements"));
  const extras = useQuiet(() => invoke("progressExtras"));
  const calendar = useQuiet(() => invoke("progressCalendar"));
  const levels = useQuiet(() => invoke("progressLevels"));
  const [tab, setTab] = useState<Tab>("概览");
  const [errorsOpened, setErrorsOpened] = useState(false);
  const [report, setReport] = useState<string | null>(null);

  const select = (t: Tab) => {
    setTab(t);
    if (t === "错误") setErrorsOpened(true);
  };

  return (
    <div class="flex flex-col gap-4" data-testid="progress">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">学习进度</h1>
      </header>

      {achievements ? <LevelCard data={achievements} /> : <Skeleton class="h-28" />}

      <TabBar label="进度分类" tabs={TABS.map((t) => ({ key: t, label: t }))} value={tab} onChange={select} />

      {tab === "概览" ? <Overview progress={progress} extras={extras} levels={levels} /> : null}
      {tab === "日报" ? <DailyReportCard report={report} onReport={setReport} /> : null}
      {tab === "日历" ? (
        <div class="card flex flex-col gap-2">
          <div class="font-semibold">近 90 天学习日历</div>
          {calendar ? <Calendar answer={calendar} /> : <Skeleton class="h-32" />}
        </div>
      ) : null}
      {tab === "成就" ? <Achievements data={achievements} /> : null}
      {errorsOpened ? <Errors hidden={tab !== "错误"} /> : null}
    </div>
  );
}

function LevelCard({ data }: { data: AchievementsData }) {
  const xp = num(data.xp);
  return (
    <div class="card flex flex-col gap-2" data-testid="level-card">
      <div class="flex items-baseline justify-between">
        <span class="text-sm text-slate-500 dark:text-slate-400">等级 {num(data.level)}</span>
        <span class="text-sm tabular-nums">{xp} XP</span>
      </div>
      <div class="text-2xl font-bold">{data.level_name}</div>
      <ProgressBar value={Math.min(100, num(data.progress))} tone="bg-purple-500" label="等级进度" />
      <div class="text-xs text-slate-500 dark:text-slate-400">下一级还需 {num(data.next_level_xp) - xp} XP</div>
    </div>
  );
}

function Overview({
  progress,
  extras,
  levels,
}: {
  progress: ProgressSummary | null;
  extras: ProgressExtras | null;
  levels: LevelCount[] | null;
}) {
  const tiles: [string, string | number][] = [
    ["总词数", num(extras?.total_words)],
    ["已掌握", num(extras?.mastered)],
    ["估算词汇量", num(extras?.vocab_estimate)],
    ["连续打卡", `${num(progress?.current_streak)}天`],
  ];
  const allWords = (levels ?? []).reduce((s, l) => s + num(l.count), 0);
  return (
    <div class="flex flex-col gap-4">
      <div class="grid grid-cols-2 gap-3 sm:grid-cols-4">
        {tiles.map(([label, value]) => (
          <div key={label} class="card px-2 py-3 text-center">
            <div class="text-2xl font-bold tabular-nums">{value}</div>
            <div class="text-xs text-slate-500 dark:text-slate-400">{label}</div>
          </div>
        ))}
      </div>

      {extras ? <WeekCard extras={extras} /> : null}
      <WordLookup />

      {levels && levels.length > 0 ? (
        <div class="card flex flex-col gap-2">
          <div class="font-semibold">词库分布</div>
          {levels.map((l) => (
            <div key={String(l.level)} class="flex items-center gap-2 text-sm">
              <span class="w-24 shrink-0 truncate">{levelLabel(l.level)}</span>
              <div class="h-2 flex-1 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
                <div
                  class="h-full rounded-full bg-sky-500"
                  style={{ width: `${allWords > 0 ? (100 * num(l.count)) / allWords : 0}%` }}
                />
              </div>
              <span class="w-12 text-right tabular-nums text-slate-500 dark:text-slate-400">{num(l.count)}</span>
            </div>
          ))}
        </div>
      ) : null}
    </div>
  );
}

function WeekCard({ extras }: { extras: ProgressExtras }) {
  const vs = (now: number, before: number) => (
    <div
      class={`text-xs ${now > before ? "text-emerald-600 dark:text-emerald-400" : "text-red-600 dark:text-red-400"}`}
    >
      vs {before}
    </div>
  );
  return (
    <div class="card flex flex-col gap-2" data-testid="week-card">
      <div class="font-semibold">周对比</div>
      <div class="grid grid-cols-3 gap-2 text-center">
        <div>
          <div class="text-xs text-slate-500 dark:text-slate-400">本周复习</div>
          <div class="text-xl font-bold tabular-nums">{num(extras.this_week_reviewed)}</div>
          {vs(num(extras.this_week_reviewed), num(extras.last_week_reviewed))}
        </div>
        <div>
          <div class="text-xs text-slate-500 dark:text-slate-400">本周新词</div>
          <div class="text-xl font-bold tabular-nums">{num(extras.this_week_new)}</div>
          {vs(num(extras.this_week_new), num(extras.last_week_new))}
        </div>
        <div>
          <div class="text-xs text-slate-500 dark:text-slate-400">正确率</div>
          <div class="text-xl font-bold tabular-nums">
            {weekAccuracy(num(extras.this_week_correct), num(extras.this_week_reviewed))}%
          </div>
          <div class="text-xs text-slate-500 dark:text-slate-400">7日均分 {num(extras.avg_quality_7d)}</div>
        </div>
      </div>
    </div>
  );
}

function WordLookup() {
  const [id, setId] = useState("");
  const [word, setWord] = useState<WordDetail | null>(null);
  const fetchWord = (text: string) => {
    const n = Number(text);
    if (!Number.isInteger(n) || n <= 0) {
      setWord(null);
      return;
    }
    invoke("wordDetail", n).then(setWord, () => setWord(null));
  };
  const dash = (v: string | null | undefined) => (v ? v : "-");
  return (
    <div class="card flex flex-col gap-2">
      <div class="font-semibold">单词详情查询</div>
      <form
        class="flex gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          fetchWord(id);
        }}
      >
        <input
          type="number"
          min={1}
          class="min-w-0 flex-1 rounded-lg border border-slate-300 bg-white px-3 py-1.5 dark:border-slate-700 dark:bg-slate-900"
          placeholder="输入单词 ID..."
          aria-label="单词 ID"
          value={id}
          onInput={(e) => {
            const text = (e.target as HTMLInputElement).value;
            setId(text);
            fetchWord(text);
          }}
        />
        <button type="submit" class="btn-outline">
          查询
        </button>
      </form>
      {word ? (
        <div class="flex flex-col gap-1 text-sm" data-testid="word-detail">
          <div class="font-semibold">
            <span lang="en">{word.english}</span> — {word.chinese}
          </div>
          <div class="text-slate-500 dark:text-slate-400">
            音标: {dash(word.phonetic)} · 词性: {dash(posShares(word.part_of_speech))}
          </div>
          <div class="text-slate-500 dark:text-slate-400">
            复习: {num(word.total_reviews)}次 · EF: {word.ease_factor == null ? "-" : word.ease_factor.toFixed(1)} ·
            间隔: {num(word.interval_days)}天
          </div>
        </div>
      ) : null}
    </div>
  );
}

function DailyReportCard({ report, onReport }: { report: string | null; onReport: (text: string) => void }) {
  const [busy, setBusy] = useState(false);
  const generate = () => {
    setBusy(true);
    invoke("dailyReport")
      .then(
        (r) => onReport(r.report || "今天也辛苦了，继续加油！"),
        () => onReport("今天也辛苦了，继续加油！"),
      )
      .finally(() => setBusy(false));
  };
  return (
    <div class="card flex flex-col gap-3" data-testid="daily-report">
      <div class="flex items-center justify-between">
        <span class="font-semibold">今日学习报告</span>
        <span class="text-xs text-slate-500 dark:text-slate-400">学习报告</span>
      </div>
      {report !== null ? (
        <div class="flex flex-col gap-1.5 text-sm" data-testid="report-text">
          {reportLines(report).map((line, i) =>
            line.kind === "heading" ? (
              <div key={i} class="mt-1 font-semibold">
                {line.text}
              </div>
            ) : line.kind === "bullet" ? (
              <div key={i} class="flex gap-2">
                <span aria-hidden="true">•</span>
                <span>{line.text}</span>
              </div>
            ) : (
              <p key={i} class="break-words">
                {line.text}
              </p>
            ),
          )}
        </div>
      ) : busy ? (
        <Skeleton class="h-40" />
      ) : (
        <div class="flex flex-col items-center gap-2 py-6 text-center">
          <FileText size={36} class="text-slate-400" />
          <div class="text-sm text-slate-500 dark:text-slate-400">学完今天的单词后生成个性化报告</div>
          <button type="button" class="btn-primary" onClick={generate}>
            生成今日报告
          </button>
        </div>
      )}
    </div>
  );
}

function Calendar({ answer }: { answer: CalendarDay[] }) {
  const cells = calendarCells(answer, new Date());
  const { studied, streak } = calendarFigures(answer, cells);
  const busiest = Math.max(1, ...answer.map((d) => num(d.reviewed)));
  // The strip opens at its recent end: today and the last weeks are what the learner looks for.
  const strip = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (strip.current) strip.current.scrollLeft = strip.current.scrollWidth;
  }, []);
  return (
    <div class="flex flex-col gap-2" data-testid="calendar">
      <div class="text-sm text-slate-600 dark:text-slate-300">
        学习 {studied} 天{streak > 0 ? ` · 连续 ${streak} 天` : ""}
      </div>
      {/* Focusable so that the arrow keys scroll it. */}
      <div
        ref={strip}
        tabIndex={0}
        class="overflow-x-auto rounded-lg focus-visible:outline-2 focus-visible:outline-emerald-500"
        data-testid="calendar-scroll"
      >
        <svg width={2340} height={120} viewBox="0 0 2340 120" role="img" aria-label={`学习 ${studied} 天`}>
          <line x1={0} x2={2340} y1={62} y2={62} class="stroke-slate-300 dark:stroke-slate-700" stroke-width={1} />
          {cells.map((c, i) => {
            const x = 26 * i + 13;
            const tip = `${c.date}: ${c.reviewed} 词`;
            return (
              <g key={c.date} data-date={c.date}>
                {c.reviewed > 0 ? (
                  <>
                    <rect
                      x={x - 3}
                      y={62 - barHeight(c.reviewed, busiest)}
                      width={6}
                      height={barHeight(c.reviewed, busiest)}
                      rx={3}
                      class="fill-emerald-500"
                      data-testid="calendar-bar"
                    >
                      <title>{tip}</title>
                    </rect>
                    <text x={x} y={12} text-anchor="middle" class="fill-slate-500 text-[9px] dark:fill-slate-400">
                      {c.reviewed}
                    </text>
                    <circle cx={x} cy={62} r={4} class="fill-emerald-600 dark:fill-emerald-400">
                      <title>{tip}</title>
                    </circle>
                  </>
                ) : (
                  <circle
                    cx={x}
                    cy={62}
                    r={c.today ? 4 : 3}
                    fill="none"
                    stroke-width={1.5}
                    class={c.today ? "stroke-sky-500" : "stroke-slate-300 dark:stroke-slate-600"}
                  >
                    <title>{tip}</title>
                  </circle>
                )}
                {c.labelled ? (
                  <text x={x} y={82} text-anchor="middle" class="fill-slate-400 text-[10px]">
                    {c.month}/{c.day}
                  </text>
                ) : null}
              </g>
            );
          })}
        </svg>
      </div>
      <div class="flex gap-4 text-xs text-slate-500 dark:text-slate-400">
        <span class="flex items-center gap-1">
          <span class="inline-block h-2 w-2 rounded-full bg-emerald-500" />
          有学习
        </span>
        <span class="flex items-center gap-1">
          <span class="inline-block h-2 w-2 rounded-full border border-slate-400" />
          无学习
        </span>
        <span class="flex items-center gap-1">
          <span class="inline-block h-2 w-2 rounded-full border border-sky-500" />
          今天
        </span>
      </div>
    </div>
  );
}

function Achievements({ data }: { data: AchievementsData | null }) {
  if (!data) return <Skeleton class="h-40" />;
  return (
    <div class="grid grid-cols-2 gap-3" data-testid="achievements">
      {data.achievements.map((a) => (
        <div
          key={a.id}
          class={`card flex flex-col gap-1 ${
            a.earned ? "border-amber-300 bg-amber-50 dark:border-amber-500/40 dark:bg-amber-500/10" : "opacity-50"
          }`}
        >
          <div class="flex items-center justify-between gap-1">
            <span class="font-semibold">
              <span aria-hidden="true">{a.icon}</span> {a.name}
            </span>
            {a.earned ? (
              <span class="badge bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300">已获得</span>
            ) : null}
          </div>
          <div class="text-xs text-slate-500 dark:text-slate-400">{a.desc}</div>
        </div>
      ))}
    </div>
  );
}

function Errors({ hidden }: { hidden: boolean }) {
  const analysis = useQuiet<ErrorAnalysis>(() => invoke("errorAnalysis"));
  const [wrong, setWrong] = useState<WrongWordRow[]>([]);
  useEffect(() => {
    if (!hidden) invoke("wrongWords", 30).then(setWrong, () => undefined);
  }, [hidden]);
  if (hidden) return null;
  const patterns = analysis?.patterns ?? [];
  return (
    <div class="flex flex-col gap-3" data-testid="errors">
      {analysis === null ? (
        <Skeleton class="h-24" />
      ) : patterns.length === 0 ? (
        <div class="card text-center text-sm text-slate-500 dark:text-slate-400">暂无错误数据</div>
      ) : (
        patterns.map((p) => (
          <div key={p.key} class="card flex flex-col gap-2">
            <div class="flex items-center justify-between">
              <span class="font-semibold">{p.name}</span>
              <span class="text-xs text-slate-500 dark:text-slate-400">出现次数: {p.count}</span>
            </div>
            <div class="flex flex-wrap gap-1">
              {p.words.map((w, i) => (
                <span key={i} class="badge bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300" lang="en">
                  {w.english}
                </span>
              ))}
            </div>
          </div>
        ))
      )}
      {wrong.length > 0 ? (
        <div class="card flex flex-col gap-2">
          <div class="font-semibold">错题本（最近拼写错误）</div>
          <ul class="flex max-h-80 flex-col gap-1 overflow-y-auto text-sm">
            {wrong.map((w, i) => (
              <li key={i} class="flex items-center gap-2">
                <span class="font-medium" lang="en">
                  {w.english}
                </span>
                <span class="text-red-500 line-through">{w.user_input}</span>
                <span class="text-emerald-600 dark:text-emerald-400">{w.correct_word}</span>
                <span class="ml-auto text-xs text-slate-400">{(w.created_at ?? "").slice(0, 10)}</span>
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </div>
  );
}
