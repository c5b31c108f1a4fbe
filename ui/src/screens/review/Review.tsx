// "/review": the due queue with six graded answers.
import { invoke } from "../../lib/core";
import { useLoad } from "../../lib/load";
import type { ReviewEntry } from "../../lib/types";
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
import { SessionSummary } from "../../components/session-summary";
import { useCardSession } from "../../components/use-card-session";
import { useSessionTally, useSummary } from "../../components/use-session-tally";
import { GRADES, intervalLine, PHASES, queueSplit, recallHint } from "./lib";
import { loadDue, useAutoPlay } from "./parts";

const LOOK = { outline: "btn-outline", secondary: "btn-secondary", primary: "btn-primary" } as const;
const NOTHING_DUE: [string, string][] = [
  ["学习新词", "/learn"],
  ["回首页", "/"],
];

export function Review() {
  const entries = useLoad(loadDue, []).data ?? null;
  const tally = useSessionTally();
  const session = useCardSession({
    cards: entries,
    record: (entry: ReviewEntry, grade: number) => invoke("review", entry.id, grade),
    digitAnswer: (d) => (d <= 5 ? d : undefined),
    autoSpeak: useAutoPlay(),
    logTag: "review",
    onRecorded: (entry, grade) =>
      tally.add({ id: entry.id, english: entry.english, right: grade >= 3, again: grade <= 2 }),
    onUndone: tally.dropLast,
  });
  const { card: entry, finished, flipped, busy, direction } = session;
  const figures = useSummary(finished, tally);
  const undo = <UndoButton enabled={session.canUndo} error={session.undoError} onUndo={() => void session.undo()} />;

  if (!entries) return <Skeleton class="h-80" />;
  if (!entry) {
    if (finished) {
      if (!figures) return <Skeleton class="h-80" />;
      return (
        <SessionSummary
          testId="review-finished"
          title="复习完成"
          figures={figures}
          actions={[
            { label: "学习新词", to: "/learn" },
            { label: "回首页", to: "/" },
          ]}
        >
          {undo}
        </SessionSummary>
      );
    }
    return (
      <DoneView testId="review-empty" lines={["暂无待复习单词", "去学些新词吧！"]} buttons={NOTHING_DUE}>
        {undo}
      </DoneView>
    );
  }

  const streak = entry.correct_streak ?? 0;
  const isNew = entry.phase === "new";
  return (
    <div class="flex flex-col gap-4">
      <header class="flex items-center gap-2">
        <BackButton />
        <span data-testid="review-counter" class="text-sm text-slate-500 tabular-nums dark:text-slate-400">
          {session.number} / {session.total}
        </span>
        {isNew ? (
          <span data-testid="new-badge" class={`badge ${PHASES.new.tone}`}>
            {PHASES.new.label}
          </span>
        ) : null}
        {streak > 0 ? (
          <span
            data-testid="streak-badge"
            class="badge bg-emerald-100 text-emerald-800 dark:bg-emerald-500/20 dark:text-emerald-300"
          >
            连续答对 {streak} 次
          </span>
        ) : null}
        <span class="ml-auto" />
        <DirectionButton onToggle={session.toggleDirection} />
      </header>
      <ProgressBar value={session.percent} label="复习进度" />
      <div class="-mt-2 text-xs text-slate-500 tabular-nums dark:text-slate-400" data-testid="queue-split">
        {queueSplit(entries).text}
      </div>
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
