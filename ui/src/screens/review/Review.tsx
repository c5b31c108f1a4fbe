// "/review": the due queue with six graded answers.
import { CircleCheckBig } from "lucide-preact";
import { invoke } from "../../lib/core";
import { navigate } from "../../lib/router";
import { useLoad } from "../../lib/load";
import type { DueWord } from "../../lib/types";
import { BackButton, DoneView, ProgressBar, Skeleton } from "../../components/ui";
import {
  CardBack,
  CardFront,
  DirectionButton,
  FlashCard,
  KeyHint,
  RecallAnswers,
  SpeakButton,
  UndoButton,
} from "../../components/cards";
import { useCardSession } from "../../components/use-card-session";
import { GRADES, intervalLine, recallHint } from "./lib";
import { loadDue, useAutoPlay } from "./parts";

const LOOK = { outline: "btn-outline", secondary: "btn-secondary", primary: "btn-primary" } as const;
const NOTHING_DUE: [string, string][] = [
  ["学习新词", "/learn"],
  ["回首页", "/"],
];

export function Review() {
  const entries = useLoad(loadDue, []).data ?? null;
  const session = useCardSession({
    cards: entries,
    record: (entry: DueWord, grade: number) => invoke("review", entry.id, grade),
    digitAnswer: (d) => (d <= 5 ? d : undefined),
    autoSpeak: useAutoPlay(),
    logTag: "review",
  });
  const { card: entry, finished, flipped, busy, direction } = session;
  const earned = useLoad(() => (finished ? invoke("achievements") : null), [finished]).data;
  const undo = <UndoButton enabled={session.canUndo} error={session.undoError} onUndo={() => void session.undo()} />;

  if (!entries) return <Skeleton class="h-80" />;
  if (!entry) {
    if (finished && earned) {
      const list = (earned.achievements ?? []).filter((a) => a.earned).slice(0, 3);
      return (
        <div class="card flex flex-col items-center gap-3 py-10 text-center" data-testid="review-finished">
          <CircleCheckBig size={48} class="text-emerald-500" />
          <div class="text-lg font-semibold">新成就解锁！</div>
          <div class="flex flex-col items-center gap-2">
            {list.map((a) => (
              <span
                key={a.id}
                class="badge bg-amber-100 px-3 py-1 text-amber-800 dark:bg-amber-500/20 dark:text-amber-300"
              >
                {`${a.icon} ${a.name} — ${a.desc}`.trim()}
              </span>
            ))}
          </div>
          <div class="mt-2 flex gap-3">
            <button type="button" class="btn-primary" onClick={() => navigate("/learn")}>
              学习新词
            </button>
            <button type="button" class="btn-outline" onClick={() => navigate("/")}>
              回首页
            </button>
          </div>
          {undo}
        </div>
      );
    }
    return (
      <DoneView testId="review-empty" lines={["暂无待复习单词", "去学些新词吧！"]} buttons={NOTHING_DUE}>
        {undo}
      </DoneView>
    );
  }

  const streak = entry.repetitions ?? 0;
  return (
    <div class="flex flex-col gap-4">
      <header class="flex items-center gap-2">
        <BackButton />
        <span data-testid="review-counter" class="text-sm text-slate-500 tabular-nums dark:text-slate-400">
          {session.number} / {session.total}
        </span>
        {streak > 0 ? (
          <span class="badge bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300">
            连续答对 {streak} 次
          </span>
        ) : null}
        <span class="ml-auto" />
        <DirectionButton onToggle={session.toggleDirection} />
      </header>
      <ProgressBar value={session.percent} label="复习进度" />
      <FlashCard
        flipped={flipped}
        onTurn={session.turn}
        front={<CardFront word={entry} direction={direction} phonetic hint={recallHint(direction)} />}
        back={<CardBack word={entry} direction={direction} phonetic footer={intervalLine(entry)} />}
      />
      <div class="flex items-center justify-center gap-3">
        <SpeakButton onClick={session.speak} />
        {undo}
      </div>
      {flipped ? (
        <RecallAnswers
          answers={GRADES.map((g) => ({ value: g.grade, class: `${LOOK[g.look]} px-1 py-3`, content: g.label }))}
          columns="grid-cols-3"
          disabled={busy}
          onAnswer={(grade) => void session.answer(grade)}
        />
      ) : null}
      <KeyHint text={flipped ? "0–5 作答 · S 发音 · Ctrl+Z 撤销" : "空格 / 回车 翻牌 · S 发音 · Ctrl+Z 撤销"} />
    </div>
  );
}
