// "/analysis": the measured forgetting curve, the coming review load, mastery per word list and
// the next week's expected reviews, each drawn as a small SVG chart.
import { useState } from "preact/hooks";
import { invoke } from "../../lib/core";
import { useLoad } from "../../lib/load";
import type { ForgettingCurve, LevelCount, PressureForecast, TrendPrediction, WeeklyTrendRow } from "../../lib/types";
import { BackButton, Skeleton } from "../../components/ui";
import { levelLabel } from "../progress/lib";
import { type Frame, linePath, masteryBand, masteryPct, niceMax, shortDate, slotX, trendColor, valueY } from "./lib";
import { TabBar } from "../../components/tab-bar";

const TABS = ["记忆保持", "复习压力", "词库掌握", "趋势预测"] as const;
type Tab = (typeof TABS)[number];

interface Data {
  curve: ForgettingCurve | null;
  forecast: PressureForecast | null;
  mastery: LevelCount[];
  trends: TrendPrediction | null;
  weekly: WeeklyTrendRow[];
}

async function loadAll(): Promise<Data> {
  const value = <T,>(r: PromiseSettledResult<T>) => (r.status === "fulfilled" ? r.value : null);
  const [curve, forecast, mastery, trends, weekly] = await Promise.allSettled([
    invoke("forgettingCurve"),
    invoke("pressureForecast", 30),
    invoke("levelMastery"),
    invoke("predictTrends"),
    invoke("weeklyTrends"),
  ]);
  return {
    curve: value(curve),
    forecast: value(forecast),
    mastery: value(mastery) ?? [],
    trends: value(trends),
    weekly: value(weekly) ?? [],
  };
}

const CHART: Frame = { width: 340, height: 180, left: 30, right: 8, top: 12, bottom: 26 };
const AXIS = "fill-slate-500 dark:fill-slate-400";
const GRID = "stroke-slate-200 dark:stroke-slate-700";

function Empty({ text }: { text: string }) {
  return <div class="py-8 text-center text-sm text-slate-500 dark:text-slate-400">{text}</div>;
}

export function Analysis() {
  const [tab, setTab] = useState<Tab>("记忆保持");
  const loaded = useLoad(loadAll, []);
  const data = loaded.data;
  return (
    <div class="flex flex-col gap-4" data-testid="analysis">
      <header class="flex items-center gap-2">
        <BackButton />
        <h1 class="text-xl font-bold">学习分析</h1>
      </header>
      <TabBar label="分析分类" tabs={TABS.map((t) => ({ key: t, label: t }))} value={tab} onChange={setTab} />
      {!data ? (
        <>
          <Skeleton class="h-56" />
          <Skeleton class="h-40" />
        </>
      ) : tab === "记忆保持" ? (
        <Retention curve={data.curve} weekly={data.weekly} trends={data.trends} />
      ) : tab === "复习压力" ? (
        <Pressure forecast={data.forecast} />
      ) : tab === "词库掌握" ? (
        <Mastery rows={data.mastery} />
      ) : (
        <Trends trends={data.trends} />
      )}
    </div>
  );
}

function Legend({ items }: { items: [string, string, boolean?][] }) {
  return (
    <div class="flex flex-wrap gap-3 text-xs text-slate-500 dark:text-slate-400">
      {items.map(([color, label, dashed]) => (
        <span key={label} class="flex items-center gap-1">
          <span
            class="inline-block h-0 w-4 border-t-2"
            style={{ borderColor: color, borderStyle: dashed ? "dashed" : "solid" }}
          />
          {label}
        </span>
      ))}
    </div>
  );
}

function PercentAxis() {
  return (
    <>
      {[0, 50, 100].map((v) => (
        <g key={v}>
          <line
            x1={CHART.left}
            x2={CHART.width - CHART.right}
            y1={valueY(CHART, v, 100)}
            y2={valueY(CHART, v, 100)}
            class={GRID}
          />
          <text x={CHART.left - 4} y={valueY(CHART, v, 100) + 3} text-anchor="end" font-size={9} class={AXIS}>
            {v}%
          </text>
        </g>
      ))}
    </>
  );
}

function Retention({
  curve,
  weekly,
  trends,
}: {
  curve: ForgettingCurve | null;
  weekly: WeeklyTrendRow[];
  trends: TrendPrediction | null;
}) {
  const enough = curve?.enough === true && curve.points.length > 0;
  const points = enough ? curve.points : [];
  const n = points.length;
  const measured = points.map((p, i) => [slotX(CHART, i, n), valueY(CHART, p.measured_pct, 100)] as [number, number]);
  const predicted = points.map((p, i) => [slotX(CHART, i, n), valueY(CHART, p.predicted_pct, 100)] as [number, number]);
  const reviews = points.reduce((s, p) => s + p.reviews, 0);
  const recalled = points.reduce((s, p) => s + p.recalled, 0);
  const retention = enough && reviews > 0 ? Math.round((100 * recalled) / reviews) : 0;
  const busiest = Math.max(1, ...weekly.map((d) => d.reviewed ?? 0));

  return (
    <div class="flex flex-col gap-4">
      <div class="card flex flex-col gap-2" data-testid="curve-card">
        <div class="font-semibold">遗忘曲线对比</div>
        {enough ? (
          <>
            <svg viewBox={`0 0 ${CHART.width} ${CHART.height}`} class="w-full" role="img" aria-label="遗忘曲线对比">
              <PercentAxis />
              <path d={linePath(predicted)} fill="none" stroke="#38bdf8" stroke-width={2} stroke-dasharray="5 4" />
              <path d={linePath(measured)} fill="none" stroke="#10b981" stroke-width={2} />
              {points.map((p, i) => (
                <g key={p.label}>
                  <circle cx={measured[i][0]} cy={measured[i][1]} r={3.5} fill="#10b981">
                    <title>{`${p.label}: 实测 ${p.measured_pct}% (${p.recalled}/${p.reviews}) · 预测 ${p.predicted_pct}%`}</title>
                  </circle>
                  <text x={measured[i][0]} y={CHART.height - 8} text-anchor="middle" font-size={9} class={AXIS}>
                    {p.label}
                  </text>
                </g>
              ))}
            </svg>
            <Legend
              items={[
                ["#10b981", "实测回忆率"],
                ["#38bdf8", `FSRS 预测（稳定性 ${curve.stability} 天）`, true],
              ]}
            />
            <div class="text-xs text-slate-500 dark:text-slate-400">间隔天数：实测 / 预测</div>
            <ul class="grid grid-cols-2 gap-x-3 text-xs text-slate-600 dark:text-slate-300" data-testid="curve-points">
              {points.map((p) => (
                <li key={p.label} class="flex justify-between tabular-nums">
                  <span>{p.label}</span>
                  <span>
                    {p.measured_pct}% / {p.predicted_pct}%
                  </span>
                </li>
              ))}
            </ul>
            <div class="text-xs text-slate-500 dark:text-slate-400">基于 {curve.reviews} 次间隔复习</div>
          </>
        ) : (
          <Empty
            text={
              curve && curve.reviews > 0
                ? `暂无足够数据生成遗忘曲线（已有 ${curve.reviews} 次，需要 ${curve.min_reviews} 次）`
                : "暂无足够数据生成遗忘曲线"
            }
          />
        )}
      </div>

      {weekly.length > 0 ? (
        <div class="card flex flex-col gap-2" data-testid="weekly-card">
          <div class="font-semibold">近 7 天趋势</div>
          <div class="flex h-32 items-end gap-2">
            {weekly.map((d) => (
              <div key={d.date} class="flex h-full flex-1 flex-col items-center justify-end gap-1">
                <div
                  class="w-full max-w-8 rounded-t"
                  style={{
                    height: `${(100 * (d.reviewed ?? 0)) / busiest}%`,
                    background: trendColor(d.correct_pct),
                  }}
                  title={`${d.date}: ${d.reviewed ?? 0} 词 (正确率 ${d.correct_pct}%)`}
                />
                <span class="text-[10px] text-slate-500 dark:text-slate-400">{shortDate(d.date)}</span>
              </div>
            ))}
          </div>
          <div class="flex flex-wrap gap-3 text-xs text-slate-500 dark:text-slate-400">
            {(
              [
                ["#10b981", "正确率 ≥80%"],
                ["#f59e0b", "50-80%"],
                ["#ef4444", "<50%"],
              ] as const
            ).map(([c, label]) => (
              <span key={label} class="flex items-center gap-1">
                <span class="inline-block h-2 w-2 rounded-sm" style={{ background: c }} />
                {label}
              </span>
            ))}
          </div>
        </div>
      ) : null}

      <div class="grid grid-cols-2 gap-3">
        <div class="card px-2 py-3 text-center">
          <div class="text-2xl font-bold tabular-nums" data-testid="tile-days">
            {trends?.history_days ?? 0}
          </div>
          <div class="text-xs text-slate-500 dark:text-slate-400">有数据的天数</div>
        </div>
        <div class="card px-2 py-3 text-center">
          <div class="text-2xl font-bold tabular-nums" data-testid="tile-retention">
            {retention}%
          </div>
          <div class="text-xs text-slate-500 dark:text-slate-400">平均留存率</div>
        </div>
      </div>
    </div>
  );
}

function Pressure({ forecast }: { forecast: PressureForecast | null }) {
  const days = forecast?.days ?? [];
  const has = forecast !== null && forecast.total > 0;
  const max = has ? niceMax(Math.max(forecast.peak, forecast.limit)) : 1;
  const n = days.length;
  const slot = (CHART.width - CHART.left - CHART.right) / Math.max(1, n);
  return (
    <div class="flex flex-col gap-4">
      <div class="card flex flex-col gap-2" data-testid="forecast-card">
        <div class="font-semibold">未来 {n || 30} 天复习预测</div>
        {has ? (
          <>
            <svg viewBox={`0 0 ${CHART.width} ${CHART.height}`} class="w-full" role="img" aria-label="未来复习预测">
              {[0, max / 2, max].map((v) => (
                <g key={v}>
                  <line
                    x1={CHART.left}
                    x2={CHART.width - CHART.right}
                    y1={valueY(CHART, v, max)}
                    y2={valueY(CHART, v, max)}
                    class={GRID}
                  />
                  <text x={CHART.left - 4} y={valueY(CHART, v, max) + 3} text-anchor="end" font-size={9} class={AXIS}>
                    {v}
                  </text>
                </g>
              ))}
              {days.map((d, i) => {
                const y = valueY(CHART, d.due, max);
                return (
                  <rect
                    key={d.date}
                    x={slotX(CHART, i, n) - slot * 0.35}
                    y={y}
                    width={slot * 0.7}
                    height={Math.max(0, CHART.height - CHART.bottom - y)}
                    rx={1.5}
                    fill={d.over_limit ? "#ef4444" : "#38bdf8"}
                    data-testid="forecast-bar"
                  >
                    <title>{`${d.date}: ${d.due} 词`}</title>
                  </rect>
                );
              })}
              <line
                x1={CHART.left}
                x2={CHART.width - CHART.right}
                y1={valueY(CHART, forecast.limit, max)}
                y2={valueY(CHART, forecast.limit, max)}
                stroke="#f59e0b"
                stroke-width={1.5}
                stroke-dasharray="4 3"
              />
              {days.map((d, i) =>
                i % 7 === 0 ? (
                  <text
                    key={d.date}
                    x={slotX(CHART, i, n)}
                    y={CHART.height - 8}
                    text-anchor="middle"
                    font-size={9}
                    class={AXIS}
                  >
                    {i === 0 ? "今天" : shortDate(d.date)}
                  </text>
                ) : null,
              )}
            </svg>
            <Legend
              items={[
                ["#38bdf8", "每日待复习"],
                ["#ef4444", "超过上限"],
                ["#f59e0b", `每日上限 ${forecast.limit}`, true],
              ]}
            />
            <div class="grid grid-cols-3 gap-2 text-center text-sm">
              <div>
                <div class="font-semibold tabular-nums" data-testid="forecast-peak">
                  {forecast.peak}
                </div>
                <div class="text-xs text-slate-500 dark:text-slate-400">单日最多</div>
              </div>
              <div>
                <div class="font-semibold tabular-nums">{forecast.average}</div>
                <div class="text-xs text-slate-500 dark:text-slate-400">日均</div>
              </div>
              <div>
                <div class="font-semibold tabular-nums">{forecast.over_days}</div>
                <div class="text-xs text-slate-500 dark:text-slate-400">超限天数</div>
              </div>
            </div>
          </>
        ) : (
          <Empty text="暂无数据" />
        )}
      </div>
      <div class="card flex flex-col gap-2">
        <div class="font-semibold">智能建议</div>
        <div class="text-sm" data-testid="forecast-advice">
          {forecast?.advice || "今天复习压力适中，适合学习新词。"}
        </div>
      </div>
    </div>
  );
}

const BAND_CLASS = { high: "bg-emerald-500", middle: "bg-amber-500", low: "bg-red-400" } as const;

function Mastery({ rows }: { rows: LevelCount[] }) {
  return (
    <div class="card flex flex-col gap-3" data-testid="mastery-card">
      <div class="font-semibold">词库掌握率</div>
      {rows.length === 0 ? (
        <Empty text="暂无词库数据" />
      ) : (
        rows.map((r) => {
          const pct = masteryPct(r);
          return (
            <div key={String(r.level)} class="flex flex-col gap-1 text-sm">
              <div class="flex justify-between gap-2">
                <span class="truncate">{levelLabel(r.level, "其他")}</span>
                <span class="tabular-nums text-slate-500 dark:text-slate-400">
                  {r.mastered}/{r.total} ({pct}%)
                </span>
              </div>
              <div class="h-2 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
                <div class={`h-full rounded-full ${BAND_CLASS[masteryBand(pct)]}`} style={{ width: `${pct}%` }} />
              </div>
            </div>
          );
        })
      )}
    </div>
  );
}

function Trends({ trends }: { trends: TrendPrediction | null }) {
  const enough = trends?.enough === true;
  const days = enough ? trends.days : [];
  const n = days.length;
  const max = niceMax(Math.max(1, ...days.map((d) => d.expected_reviews)));
  const slot = (CHART.width - CHART.left - CHART.right) / Math.max(1, n);
  const accuracy = days.map((d, i) =>
    d.expected_accuracy == null
      ? null
      : ([slotX(CHART, i, n), valueY(CHART, d.expected_accuracy, 100)] as [number, number]),
  );
  return (
    <div class="card flex flex-col gap-2" data-testid="trends-card">
      <div class="font-semibold">未来 7 天预测</div>
      {enough ? (
        <>
          <svg viewBox={`0 0 ${CHART.width} ${CHART.height}`} class="w-full" role="img" aria-label="未来 7 天预测">
            <PercentAxis />
            {days.map((d, i) => {
              const y = valueY(CHART, d.expected_reviews, max);
              return (
                <g key={d.date}>
                  <rect
                    x={slotX(CHART, i, n) - slot * 0.3}
                    y={y}
                    width={slot * 0.6}
                    height={Math.max(0, CHART.height - CHART.bottom - y)}
                    rx={2}
                    fill="#a78bfa"
                    opacity={0.8}
                  >
                    <title>{`${d.date}: 预计复习 ${d.expected_reviews} 词`}</title>
                  </rect>
                  <text
                    x={slotX(CHART, i, n)}
                    y={Math.max(CHART.top + 8, y - 3)}
                    text-anchor="middle"
                    font-size={9}
                    class={AXIS}
                  >
                    {d.expected_reviews}
                  </text>
                  <text x={slotX(CHART, i, n)} y={CHART.height - 8} text-anchor="middle" font-size={9} class={AXIS}>
                    {i === 0 ? "今天" : shortDate(d.date)}
                  </text>
                </g>
              );
            })}
            <path d={linePath(accuracy)} fill="none" stroke="#10b981" stroke-width={2} />
            {accuracy.map((p, i) => (p ? <circle key={i} cx={p[0]} cy={p[1]} r={3} fill="#10b981" /> : null))}
          </svg>
          <div class="flex flex-wrap gap-3 text-xs text-slate-500 dark:text-slate-400">
            <span class="flex items-center gap-1">
              <span class="inline-block h-2 w-2 rounded-sm bg-violet-400" />
              预计复习词数
            </span>
            <Legend items={[["#10b981", "预计正确率"]]} />
          </div>
          <ul class="flex flex-col gap-1 text-sm" data-testid="trend-rows">
            {days.map((d, i) => (
              <li key={d.date} class="flex justify-between tabular-nums">
                <span>{i === 0 ? "今天" : shortDate(d.date)}</span>
                <span>
                  {d.expected_reviews} 词 · {d.expected_accuracy == null ? "—" : `${d.expected_accuracy}%`}
                </span>
              </li>
            ))}
          </ul>
        </>
      ) : (
        <Empty text="数据不足，再学几天看看吧" />
      )}
    </div>
  );
}
