// Small pieces the screens share.
import type { ComponentChildren } from "preact";
import { ArrowLeft, CircleCheckBig } from "lucide-preact";
import { followLink, goBack, navigate } from "../lib/router";

export function Link({
  href,
  class: cls,
  children,
  title,
}: {
  href: string;
  class?: string;
  children: ComponentChildren;
  title?: string;
}) {
  return (
    <a href={href} class={cls} title={title} onClick={(e) => followLink(e, href)}>
      {children}
    </a>
  );
}

export function BackButton() {
  return (
    <button
      type="button"
      onClick={goBack}
      aria-label="返回"
      title="返回"
      class="rounded-full p-2 text-slate-600 hover:bg-slate-200 dark:text-slate-300 dark:hover:bg-slate-800"
    >
      <ArrowLeft size={20} />
    </button>
  );
}

export function ProgressBar({
  value,
  tone = "bg-emerald-500",
  label,
}: {
  value: number;
  tone?: string;
  label?: string;
}) {
  const width = Math.max(0, Math.min(100, value));
  return (
    <div
      class="h-2 w-full overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800"
      role="progressbar"
      aria-label={label}
      aria-valuenow={Math.round(width)}
      aria-valuemin={0}
      aria-valuemax={100}
    >
      <div class={`h-full rounded-full ${tone} transition-[width]`} style={{ width: `${width}%` }} />
    </div>
  );
}

/** A done/empty state: a check mark, lines of text and buttons that open paths. */
export function DoneView({
  lines,
  buttons,
  testId,
  children,
}: {
  lines: ComponentChildren[];
  buttons: [string, string][];
  testId?: string;
  /** More content under the buttons. */
  children?: ComponentChildren;
}) {
  return (
    <div class="card flex flex-col items-center gap-3 py-10 text-center" data-testid={testId}>
      <CircleCheckBig size={48} class="text-emerald-500" />
      {lines.map((line, i) => (
        <div key={i} class={i === 0 ? "text-lg font-semibold" : "text-slate-500 dark:text-slate-400"}>
          {line}
        </div>
      ))}
      <div class="mt-2 flex flex-wrap justify-center gap-3">
        {buttons.map(([label, href], i) => (
          <button
            key={href}
            type="button"
            class={i === 0 && buttons.length > 1 ? "btn-primary" : "btn-outline"}
            onClick={() => navigate(href)}
          >
            {label}
          </button>
        ))}
      </div>
      {children}
    </div>
  );
}

export function Skeleton({ class: cls }: { class?: string }) {
  return <div class={`skeleton ${cls ?? "h-24"}`} aria-hidden="true" />;
}
