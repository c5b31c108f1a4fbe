// The flash card shared by the learn and review screens, and their keyboard.
import type { ComponentChildren } from "preact";
import { useEffect, useRef } from "preact/hooks";
import { ArrowLeftRight } from "lucide-preact";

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

interface CardKeys {
  /** Space or Enter: turn the card. */
  onTurn: () => void;
  /** A digit key. */
  onDigit: (digit: number) => void;
  /** True while a call runs: the keys do nothing. */
  busy: boolean;
  /** False while no card is shown (loading, finished): the keys keep their usual meaning. */
  active: boolean;
}

function typing(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || !el.tagName) return false;
  return el.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(el.tagName);
}

/** Space or Enter turns the card, digits answer; nothing happens while a call runs. */
export function useCardKeys(keys: CardKeys): void {
  const latest = useRef(keys);
  latest.current = keys;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { onTurn, onDigit, busy, active } = latest.current;
      if (!active || e.ctrlKey || e.metaKey || e.altKey || e.repeat || typing(e.target)) return;
      if (e.key === " " || e.key === "Enter") {
        // Also keeps a focused button from being pressed by the same key.
        e.preventDefault();
        if (!busy) onTurn();
      } else if (/^[0-9]$/.test(e.key)) {
        e.preventDefault();
        if (!busy) onDigit(Number(e.key));
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
