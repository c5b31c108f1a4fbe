// The end of a card screen's visit: what was answered, how well, how long it took, what it
// earned, and the next step.
import type { ComponentChildren } from "preact";
import { CircleCheckBig } from "lucide-preact";
import { navigate } from "../lib/router";
import { duration, type SummaryFigures } from "../lib/session-summary";

export interface SummaryAction {
  label: string;
  /** A path to open, or an action to run. */
  to: string | (() => void);
}

export function SessionSummary({
  title,
  subtitle,
  figures,
  actions,
  testId,
  children,
}: {
  title: string;
  subtitle?: string;
  figures: SummaryFigures;
  /** Further buttons after the next step. */
  actions?: SummaryAction[];
  testId?: string;
  children?: ComponentChildren;
}) {
  const next: SummaryAction =
    figures.dueLeft > 0 ? { label: "去复习", to: "/review-mms" } : { label: "回首页", to: "/" };
  const rest = (actions ?? []).filter((a) => a.label !== next.label);
  const buttons = [next, ...rest];
  const cells: [string, string, string][] = [
    ["答题", String(figures.answered), "summary-answered"],
    ["答对", String(figures.correct), "summary-correct"],
    ["待重练", String(figures.again.length), "summary-again"],
    ["用时", duration(figures.seconds), "summary-time"],
    ["经验", `+${figures.xp} XP`, "summary-xp"],
  ];
  return (
    <div class="card flex flex-col items-center gap-4 py-8 text-center" data-testid={testId ?? "session-summary"}>
      <CircleCheckBig size={48} class="text-emerald-500" />
      <div>
        <div class="text-lg font-semibold">{title}</div>
        {subtitle ? <div class="text-slate-500 dark:text-slate-400">{subtitle}</div> : null}
      </div>
      <div class="grid w-full grid-cols-3 gap-2 sm:grid-cols-5">
        {cells.map(([label, value, id]) => (
          <div key={id} class="rounded-xl bg-slate-50 px-1 py-2 dark:bg-slate-800/60">
            <div class="font-semibold tabular-nums" data-testid={id}>
              {value}
            </div>
            <div class="text-xs text-slate-500 dark:text-slate-400">{label}</div>
          </div>
        ))}
      </div>
      {figures.again.length ? (
        <div class="flex w-full flex-col gap-1 text-left">
          <div class="text-sm text-slate-500 dark:text-slate-400">需要再练的词</div>
          <div class="flex flex-wrap gap-1.5" data-testid="summary-again-words">
            {figures.again.slice(0, 12).map((w) => (
              <span
                key={w}
                class="badge bg-amber-100 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300"
                lang="en"
              >
                {w}
              </span>
            ))}
            {figures.again.length > 12 ? (
              <span class="text-xs text-slate-400">等 {figures.again.length} 个</span>
            ) : null}
          </div>
        </div>
      ) : null}
      {figures.achievements.length ? (
        <div class="flex flex-col items-center gap-2" data-testid="summary-achievements">
          <div class="font-semibold">新成就解锁！</div>
          {figures.achievements.slice(0, 3).map((a) => (
            <span
              key={a.id}
              class="badge bg-amber-100 px-3 py-1 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300"
            >
              {`${a.icon} ${a.name} — ${a.desc}`.trim()}
            </span>
          ))}
        </div>
      ) : null}
      <div class="flex flex-wrap justify-center gap-3">
        {buttons.map((b, i) => (
          <button
            key={b.label}
            type="button"
            class={i === 0 ? "btn-primary" : "btn-outline"}
            onClick={() => (typeof b.to === "string" ? navigate(b.to) : b.to())}
          >
            {b.label}
          </button>
        ))}
      </div>
      {children}
    </div>
  );
}
