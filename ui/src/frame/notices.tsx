// Transient notices: a stack at the bottom right of the window.
import { useEffect, useState } from "preact/hooks";

export type NoticeKind = "success" | "error" | "info";

interface Notice {
  id: number;
  text: string;
  kind: NoticeKind;
}

const SHOW_MS = 3000;
let notices: Notice[] = [];
let nextId = 1;
const listeners = new Set<(list: Notice[]) => void>();

function publish(): void {
  for (const listener of listeners) listener(notices);
}

export function notify(text: string, kind: NoticeKind = "info"): void {
  const notice = { id: nextId++, text, kind };
  notices = [...notices, notice];
  publish();
  setTimeout(() => {
    notices = notices.filter((n) => n.id !== notice.id);
    publish();
  }, SHOW_MS);
}

const TONE: Record<NoticeKind, string> = {
  success: "bg-emerald-600 text-white",
  error: "bg-red-600 text-white",
  info: "bg-slate-800 text-white dark:bg-slate-200 dark:text-slate-900",
};

export function NoticeArea() {
  const [list, setList] = useState<Notice[]>(notices);
  useEffect(() => {
    listeners.add(setList);
    return () => {
      listeners.delete(setList);
    };
  }, []);
  return (
    <div
      class="pointer-events-none fixed right-4 bottom-20 z-50 flex max-w-[80vw] flex-col items-end gap-2"
      aria-live="polite"
    >
      {list.map((n) => (
        <div key={n.id} role="status" class={`rounded-xl px-4 py-2 text-sm shadow-lg ${TONE[n.kind]}`}>
          {n.text}
        </div>
      ))}
    </div>
  );
}
