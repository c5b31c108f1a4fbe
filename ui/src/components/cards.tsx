// The flash card shared by the learn and review screens, its faces, and their keyboard.
import type { ComponentChildren } from "preact";
import { useEffect, useRef } from "preact/hooks";
import { ArrowLeftRight, Undo2, Volume2 } from "lucide-preact";
import { formatMeaning, meaningSize } from "../lib/format";
import type { Word } from "../lib/types";

export type Direction = "en" | "zh";

export function FlashCard({
  flipped,
  onTurn,
  front,
  back,
}: {
  flipped: boolean;
  onTurn: () => void;
  front: ComponentChildren;
  back: ComponentChildren;
}) {
  return (
    <div
      data-testid="flash-card"
      data-flipped={flipped ? "true" : "false"}
      role={flipped ? undefined : "button"}
      tabIndex={flipped ? undefined : 0}
      onClick={flipped ? undefined : onTurn}
      class={`card flex min-h-[240px] flex-col items-center justify-center gap-2 px-5 py-8 text-center shadow-sm ${
        flipped ? "" : "cursor-pointer select-none hover:border-emerald-300 dark:hover:border-emerald-700"
      }`}
    >
      {flipped ? back : front}
    </div>
  );
}

/** The front: the English word (with its phonetic if asked) or the meaning, then `hint`. */
export function CardFront({
  word,
  direction,
  phonetic,
  hint,
}: {
  word: Word;
  direction: Direction;
  phonetic: boolean;
  hint: string;
}) {
  const meaning = formatMeaning(word.chinese);
  return (
    <>
      {direction === "en" ? (
        <>
          <div class="text-3xl font-bold break-all" lang="en">
            {word.english}
          </div>
          {phonetic && word.phonetic ? <div class="text-slate-500 dark:text-slate-400">{word.phonetic}</div> : null}
        </>
      ) : (
        <div class={`${meaningSize(meaning)} font-semibold whitespace-pre-line`}>{meaning}</div>
      )}
      <div class="mt-4 text-sm text-slate-400">{hint}</div>
    </>
  );
}

/** The back: the front's text small, the other side large, then `footer`. */
export function CardBack({
  word,
  direction,
  phonetic,
  footer,
}: {
  word: Word;
  direction: Direction;
  /** Show the phonetic under the English word of a Chinese-front card. */
  phonetic: boolean;
  footer?: string;
}) {
  const meaning = formatMeaning(word.chinese);
  return (
    <>
      {direction === "en" ? (
        <>
          <div class="text-sm text-slate-500 dark:text-slate-400" lang="en">
            {word.english}
          </div>
          <div data-testid="card-meaning" class={`${meaningSize(meaning)} font-semibold whitespace-pre-line`}>
            {meaning}
          </div>
        </>
      ) : (
        <>
          <div class="text-sm whitespace-pre-line text-slate-500 dark:text-slate-400">{meaning}</div>
          <div class="text-3xl font-bold break-all" lang="en">
            {word.english}
          </div>
          {phonetic && word.phonetic ? <div class="text-slate-500 dark:text-slate-400">{word.phonetic}</div> : null}
        </>
      )}
      {footer ? <div class="mt-3 text-xs text-slate-400 tabular-nums">{footer}</div> : null}
    </>
  );
}

export function DirectionButton({ onToggle }: { onToggle: () => void }) {
  return (
    <button
      type="button"
      title="切换方向"
      aria-label="切换方向"
      onClick={onToggle}
      class="rounded-full p-2 text-slate-600 hover:bg-slate-200 dark:text-slate-300 dark:hover:bg-slate-800"
    >
      <ArrowLeftRight size={18} />
    </button>
  );
}

export function SpeakButton({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      title="发音"
      aria-label="发音"
      onClick={onClick}
      class="rounded-full bg-slate-100 p-3 hover:bg-slate-200 dark:bg-slate-800 dark:hover:bg-slate-700"
    >
      <Volume2 size={20} />
    </button>
  );
}

/** Under a turned review card: the question, then one button per answer. */
export function RecallAnswers<A>({
  answers,
  columns,
  disabled,
  onAnswer,
}: {
  answers: readonly { value: A; class: string; content: ComponentChildren }[];
  columns: "grid-cols-2" | "grid-cols-3";
  disabled: boolean;
  onAnswer: (answer: A) => void;
}) {
  return (
    <div class="flex flex-col gap-2">
      <div class="text-center text-sm text-slate-500 dark:text-slate-400">还记得这个词吗？</div>
      <div class={`grid ${columns} gap-2`}>
        {answers.map((a, i) => (
          <button key={i} type="button" disabled={disabled} class={a.class} onClick={() => onAnswer(a.value)}>
            {a.content}
          </button>
        ))}
      </div>
    </div>
  );
}

interface CardKeys {
  /** Space or Enter: turn the card. */
  onTurn: () => void;
  /** A digit key. */
  onDigit: (digit: number) => void;
  /** Ctrl+Z (or Cmd+Z): take the last answer back. */
  onUndo?: () => void;
  /** S: speak the word. */
  onSpeak?: () => void;
  /** Left and right arrows: the previous and the next card. */
  onPrevious?: () => void;
  onNext?: () => void;
  /** True while a call runs: the keys do nothing. */
  busy: boolean;
  /** False while no card is shown (loading, finished): the keys keep their usual meaning. */
  active: boolean;
}

/** True when the key belongs to the focused element: a field, a link or a button other than the card. */
function ownsKeys(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || !el.tagName) return false;
  if (el.dataset?.testid === "flash-card") return false;
  if (el.isContentEditable) return true;
  if (["INPUT", "TEXTAREA", "SELECT", "BUTTON", "A", "SUMMARY"].includes(el.tagName)) return true;
  return el.getAttribute("role") === "button" || el.getAttribute("role") === "link";
}

/**
 * Space or Enter turns the card, digits answer, Ctrl+Z undoes, S speaks, the arrows move;
 * nothing happens while a call runs, and a focused link, button or field keeps its keys.
 */
export function useCardKeys(keys: CardKeys): void {
  const latest = useRef(keys);
  latest.current = keys;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { onTurn, onDigit, onUndo, onSpeak, onPrevious, onNext, busy, active } = latest.current;
      if (e.repeat || ownsKeys(e.target)) return;
      if ((e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey && e.key.toLowerCase() === "z") {
        if (!onUndo) return;
        e.preventDefault();
        if (!busy) onUndo();
        return;
      }
      if (!active || e.ctrlKey || e.metaKey || e.altKey) return;
      if (e.key === " " || e.key === "Enter") {
        e.preventDefault();
        if (!busy) onTurn();
      } else if (/^[0-9]$/.test(e.key)) {
        e.preventDefault();
        if (!busy) onDigit(Number(e.key));
      } else if ((e.key === "s" || e.key === "S") && onSpeak) {
        e.preventDefault();
        onSpeak();
      } else if (e.key === "ArrowLeft" && onPrevious) {
        e.preventDefault();
        if (!busy) onPrevious();
      } else if (e.key === "ArrowRight" && onNext) {
        e.preventDefault();
        if (!busy) onNext();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

/** The short line of keys under a card. */
export function KeyHint({ text }: { text: string }) {
  return (
    <div class="text-center text-xs text-slate-400 dark:text-slate-500" data-testid="key-hint">
      {text}
    </div>
  );
}

/** "撤销": takes the last answer back; the reason underneath when the core refused. */
export function UndoButton({ enabled, error, onUndo }: { enabled: boolean; error: string; onUndo: () => void }) {
  if (!enabled && !error) return null;
  return (
    <div class="flex flex-col items-center gap-1">
      {enabled ? (
        <button
          type="button"
          class="btn-outline px-3 py-1 text-sm"
          title="撤销上一次回答 (Ctrl+Z)"
          data-testid="undo"
          onClick={onUndo}
        >
          <Undo2 size={14} />
          撤销
        </button>
      ) : null}
      {error ? (
        <div class="text-xs text-red-600 dark:text-red-400" role="alert">
          {error}
        </div>
      ) : null}
    </div>
  );
}
