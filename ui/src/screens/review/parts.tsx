// The faces of a review card, shared by the classic and the MMS review screens.
import { Volume2 } from "lucide-preact";
import { formatMeaning, meaningSize } from "../../lib/format";
import type { DueWord } from "../../lib/types";
import type { Direction } from "../../components/cards";

export function ReviewFront({
  entry,
  direction,
  phonetic,
}: {
  entry: DueWord;
  direction: Direction;
  phonetic: boolean;
}) {
  const meaning = formatMeaning(entry.chinese);
  return (
    <>
      {direction === "en" ? (
        <>
          <div class="text-3xl font-bold break-all" lang="en">
            {entry.english}
          </div>
          {phonetic && entry.phonetic ? <div class="text-slate-500 dark:text-slate-400">{entry.phonetic}</div> : null}
        </>
      ) : (
        <div class={`${meaningSize(meaning)} font-semibold whitespace-pre-line`}>{meaning}</div>
      )}
      <div class="mt-4 text-sm text-slate-400">点击回忆{direction === "en" ? "释义" : "英文"}</div>
    </>
  );
}

export function ReviewBack({ entry, direction, footer }: { entry: DueWord; direction: Direction; footer?: string }) {
  const meaning = formatMeaning(entry.chinese);
  return (
    <>
      {direction === "en" ? (
        <>
          <div class="text-sm text-slate-500 dark:text-slate-400" lang="en">
            {entry.english}
          </div>
          <div data-testid="card-meaning" class={`${meaningSize(meaning)} font-semibold whitespace-pre-line`}>
            {meaning}
          </div>
        </>
      ) : (
        <>
          <div class="text-sm whitespace-pre-line text-slate-500 dark:text-slate-400">{meaning}</div>
          <div class="text-3xl font-bold break-all" lang="en">
            {entry.english}
          </div>
          {entry.phonetic ? <div class="text-slate-500 dark:text-slate-400">{entry.phonetic}</div> : null}
        </>
      )}
      {footer ? <div class="mt-3 text-xs text-slate-400 tabular-nums">{footer}</div> : null}
    </>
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
