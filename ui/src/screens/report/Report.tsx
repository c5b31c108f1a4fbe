// "/report": the learning report with the day's plan, which the learner can tick off.
import { useState } from "preact/hooks";
import { Check, RotateCcw } from "lucide-preact";
import { invoke } from "../../lib/core";
import { useLoad } from "../../lib/load";
import { navigate } from "../../lib/router";
import type { LearningReport, PlanStatus } from "../../lib/types";
import { BackButton, Link, ProgressBar, Skeleton } from "../../components/ui";
import { markButtons, pressureOf, STATUS_LABEL, toneClass } from "./lib";

function messageOf(reason: unknown): string {
  return reason instanceof Error && reason.message ? reason.message : "学习报告加载失败";
}

export function Report() {
  const [plan, setPlan] = useState<LearningReport | null>(null);
  const loaded = useLoad(() => invoke("learningReport"), [], setPlan);

  const header = (
    <header class="flex items-center gap-2">
      <BackButton />
      <div>
        <h1 class="text-xl font-bold">学习报告</h1>
        <div class="text-xs text-slate-500 dark:text-slate-400">今天学得怎样，明天该怎么安排</div>
      </div>
    </header>
  );

  if (loaded.loading)
    return (
      <div class="flex flex-col gap-4" data-testid="report-loading">
        {header}
        <Skeleton class="h-32" />
        <Skeleton class="h-64" />
      </div>
    );
  const report = loaded.data;
  if (!report)
    return (
      <div class="flex flex-col gap-4">
        {header}
        <div class="card flex flex-col items-center gap-3 py-8 text-center" data-testid="report-error">
          <div class="text-red-600 dark:text-red-400">{messageOf(loaded.error)}</div>
          <button type="button" class="btn-outline" onClick={() => navigate("/")}>
            返回首页
          </button>
        </div>
      </div>
    );

  const pressure = pressureOf(report.tomorrow.pressure_level);
  return (
    <div class="flex flex-col gap-4" data-testid="report">
      {header}

      <div class="card flex flex-col gap-3">
        <div class="flex flex-wrap items-center justify-between gap-2">
          <span class="font-semibold">今日总览</span>
          <span class={`badge ${pressure.class}`} data-testid="pressure-badge">
            明日压力：{pressure.label}
          </span>
        </div>
        <div class="text-sm text-slate-500 dark:text-slate-400">
          {report.date} · 连续打卡 {report.today.streak_days} 天
        </div>
        <div class="grid grid-cols-3 gap-2 text-center">
          {(
            [
              ["今日复习", report.today.reviewed],
              ["正确率", `${report.today.accuracy}%`],
              ["新学", report.today.new_words],
            ] as const
          ).map(([label, value]) => (
            <div key={label} class="rounded-xl bg-slate-50 py-2 dark:bg-slate-800/60">
              <div class="text-xl font-bold tabular-nums">{value}</div>
              <div class="text-xs text-slate-500 dark:text-slate-400">{label}</div>
            </div>
          ))}
        </div>
      </div>

      {plan ? <PlanCard report={plan} onReport={setPlan} /> : null}

      <div class="grid gap-4 sm:grid-cols-2">
        <div class="card flex flex-col gap-2">
          <div class="font-semibold">明日复习压力</div>
          <div class="text-3xl font-bold tabular-nums" data-testid="tomorrow-due">
            {report.tomorrow.due}
          </div>
          <div class="text-xs text-slate-500 dark:text-slate-400">预计待复习 / 上限 {report.tomorrow.review_limit}</div>
          <div>
            <span class="badge bg-red-100 text-red-800 dark:bg-red-500/20 dark:text-red-300">
              逾期 {report.tomorrow.overdue}
            </span>
          </div>
          <ProgressBar
            value={Math.min(100, report.tomorrow.pressure_percent)}
            tone={
              report.tomorrow.pressure_level === "high"
                ? "bg-red-500"
                : report.tomorrow.pressure_level === "medium"
                  ? "bg-amber-500"
                  : "bg-emerald-500"
            }
            label="明日复习压力"
          />
        </div>
        <div class="card flex flex-col gap-2">
          <div class="font-semibold">词库状态</div>
          <dl class="grid grid-cols-2 gap-2 text-sm">
            {(
              [
                ["总词数", report.library.total],
                ["已掌握", report.library.mastered],
                ["当前待复习", report.library.due_now],
                ["顽固词", report.library.stubborn_words],
              ] as const
            ).map(([label, value]) => (
              <div key={label}>
                <dt class="text-xs text-slate-500 dark:text-slate-400">{label}</dt>
                <dd class="text-lg font-semibold tabular-nums">{value}</dd>
              </div>
            ))}
          </dl>
        </div>
      </div>

      <div class="card flex flex-col gap-2">
        <div class="font-semibold">算法概览</div>
        <div class="grid gap-2 sm:grid-cols-2">
          {Object.entries(report.algorithms ?? {}).map(([key, a]) => (
            <div key={key} class="rounded-xl bg-slate-50 p-3 dark:bg-slate-800/60">
              <div class="flex items-center justify-between">
                <span class="font-semibold">{key.toUpperCase()}</span>
                <span class="badge bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200">
                  {a.total} 词
                </span>
              </div>
              <div class="text-xs text-slate-500 dark:text-slate-400">
                平均复习 {a.avg_reviews} 次 · 平均间隔 {a.avg_interval_days} 天
              </div>
            </div>
          ))}
        </div>
      </div>

      <div class="card flex flex-col gap-2">
        <div class="font-semibold">学习建议</div>
        {report.suggestions.map((s, i) => (
          <div key={i} class="rounded-xl bg-slate-50 p-3 text-sm dark:bg-slate-800/60">
            {s}
          </div>
        ))}
      </div>

      {report.actions.map((a, i) => (
        <Link
          key={i}
          href={a.href}
          class="card flex flex-col gap-1 hover:border-emerald-300 dark:hover:border-emerald-700"
        >
          <span class="font-semibold">{a.title}</span>
          <span class="text-sm text-slate-500 dark:text-slate-400">{a.desc}</span>
        </Link>
      ))}
    </div>
  );
}

function PlanCard({ report, onReport }: { report: LearningReport; onReport: (r: LearningReport) => void }) {
  const [busy, setBusy] = useState(false);
  const s = report.plan_summary;
  const send = (request: () => Promise<{ report: LearningReport }>) => {
    setBusy(true);
    request()
      .then(
        (answer) => onReport(answer.report),
        () => undefined, // a failed change leaves the card as it was
      )
      .finally(() => setBusy(false));
  };
  const mark = (key: string, status: PlanStatus) => send(() => invoke("updatePlanItemStatus", key, status));

  return (
    <div class="card flex flex-col gap-3" data-testid="plan-card">
      <div class="flex flex-wrap items-center gap-2">
        <span class="font-semibold">今日计划</span>
        {report.next_step ? (
          <span class="badge bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300">
            下一步：{report.next_step.title}
          </span>
        ) : null}
        <button
          type="button"
          class="ml-auto rounded-full p-2 text-slate-500 hover:bg-slate-100 disabled:opacity-40 dark:hover:bg-slate-800"
          title="重置计划状态"
          aria-label="重置计划状态"
          disabled={busy}
          onClick={() => send(() => invoke("clearPlanItemStatuses"))}
        >
          <RotateCcw size={16} />
        </button>
      </div>

      <div
        class={`flex flex-col gap-2 rounded-xl p-3 ${
          s.perfect ? "bg-purple-50 dark:bg-purple-500/10" : "bg-slate-50 dark:bg-slate-800/60"
        }`}
        data-testid="plan-summary"
      >
        <div class="flex items-center justify-between">
          <span class="font-semibold">{s.perfect ? "完美学习日" : "今日完成度"}</span>
          <span class="tabular-nums">
            {s.completed} / {s.total} · {s.percent}%
          </span>
        </div>
        <div class="text-sm text-slate-600 dark:text-slate-300">{s.message}</div>
        <ProgressBar value={s.percent} tone={s.perfect ? "bg-purple-500" : "bg-emerald-500"} label="今日完成度" />
        <div class="flex flex-wrap gap-1">
          {s.perfect ? (
            <span class="badge bg-purple-100 text-purple-800 dark:bg-purple-500/20 dark:text-purple-300">
              完美学习日
            </span>
          ) : null}
          {s.streak_days > 0 ? (
            <span class="badge bg-orange-100 text-orange-800 dark:bg-orange-500/20 dark:text-orange-300">
              连续 {s.streak_days} 天
            </span>
          ) : null}
          {s.skipped > 0 ? (
            <span class="badge bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200">
              跳过 {s.skipped}
            </span>
          ) : null}
          {s.postponed > 0 ? (
            <span class="badge bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200">
              推迟 {s.postponed}
            </span>
          ) : null}
        </div>
        <div class="flex flex-wrap gap-1">
          {s.achievements.map((a) => (
            <span
              key={a.key}
              class={`badge ${
                a.earned
                  ? "bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300"
                  : "bg-slate-100 text-slate-400 dark:bg-slate-800 dark:text-slate-500"
              }`}
              title={a.earned ? "已获得" : "未获得"}
            >
              {a.title}
            </span>
          ))}
        </div>
      </div>

      <ol class="flex flex-col gap-2">
        {report.plan.map((item, i) => (
          <li
            key={item.key}
            class="flex gap-3 rounded-xl border border-slate-200 p-3 dark:border-slate-800"
            data-plan={item.key}
          >
            <span
              class={`flex h-7 w-7 shrink-0 items-center justify-center rounded-full text-sm font-semibold ${
                item.done
                  ? "bg-emerald-500 text-white"
                  : "bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300"
              }`}
              aria-label={item.done ? "已完成" : `第 ${i + 1} 项`}
            >
              {item.done ? <Check size={16} /> : i + 1}
            </span>
            <div class="flex min-w-0 flex-1 flex-col gap-1">
              <div class="flex flex-wrap items-center gap-1">
                <span class="font-semibold">{item.title}</span>
                <span class={`badge ${toneClass(item.tone)}`}>{item.count}</span>
                {STATUS_LABEL[item.status] ? (
                  <span
                    class="badge bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200"
                    data-testid="plan-status"
                  >
                    {STATUS_LABEL[item.status]}
                  </span>
                ) : null}
              </div>
              <div class="text-sm text-slate-500 dark:text-slate-400">{item.desc}</div>
              <div class="flex flex-wrap gap-1">
                <button
                  type="button"
                  class="btn-primary px-3 py-1 text-xs"
                  disabled={busy}
                  onClick={() => navigate(item.href)}
                >
                  {item.done ? "去看看" : "开始"}
                </button>
                {markButtons(item).map(([label, status]) => (
                  <button
                    key={status}
                    type="button"
                    class="btn-outline px-3 py-1 text-xs disabled:opacity-40"
                    disabled={busy}
                    onClick={() => mark(item.key, status)}
                  >
                    {label}
                  </button>
                ))}
              </div>
            </div>
          </li>
        ))}
      </ol>
    </div>
  );
}
