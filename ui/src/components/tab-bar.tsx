// A row of tabs over one screen's sections, drawn as a segmented control. The arrow keys,
// Home and End move between tabs; only the selected tab is in the Tab order.
export interface TabItem<K extends string> {
  key: K;
  label: string;
}

const STEP: Record<string, number> = { ArrowRight: 1, ArrowLeft: -1 };

export function TabBar<K extends string>({
  label,
  tabs,
  value,
  onChange,
}: {
  label: string;
  tabs: readonly TabItem<K>[];
  value: K;
  onChange: (key: K) => void;
}) {
  const onKeyDown = (event: KeyboardEvent) => {
    const at = Math.max(
      0,
      tabs.findIndex((t) => t.key === value),
    );
    let next: number;
    if (event.key === "Home") next = 0;
    else if (event.key === "End") next = tabs.length - 1;
    else if (STEP[event.key]) next = (at + STEP[event.key] + tabs.length) % tabs.length;
    else return;
    event.preventDefault();
    onChange(tabs[next].key);
    (event.currentTarget as HTMLElement).querySelectorAll<HTMLButtonElement>("[role=tab]")[next]?.focus();
  };
  return (
    <div
      role="tablist"
      aria-label={label}
      class="flex gap-1 overflow-x-auto rounded-xl bg-slate-100 p-1 dark:bg-slate-900"
      onKeyDown={onKeyDown}
    >
      {tabs.map((t) => (
        <button
          key={t.key}
          type="button"
          role="tab"
          aria-selected={value === t.key}
          tabIndex={value === t.key ? 0 : -1}
          class={`flex-1 whitespace-nowrap rounded-lg px-3 py-1.5 text-sm ${
            value === t.key
              ? "bg-white font-semibold shadow-sm dark:bg-slate-700"
              : "text-slate-600 hover:bg-white/60 dark:text-slate-300 dark:hover:bg-slate-800"
          }`}
          onClick={() => onChange(t.key)}
        >
          {t.label}
        </button>
      ))}
    </div>
  );
}
