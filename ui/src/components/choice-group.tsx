// One choice out of a few, drawn as a grid of buttons: a radio group that the arrow keys move
// through, with only the chosen button in the Tab order.

export interface Choice<T extends string> {
  value: T;
  label: string;
}

const STEP: Record<string, number> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

export function ChoiceGroup<T extends string>({
  label,
  options,
  value,
  onChange,
  buttonClass = "",
}: {
  label: string;
  options: readonly Choice<T>[];
  value: T;
  onChange: (value: T) => void;
  buttonClass?: string;
}) {
  const onKeyDown = (event: KeyboardEvent) => {
    const step = STEP[event.key];
    if (!step || options.length === 0) return;
    event.preventDefault();
    const at = Math.max(
      0,
      options.findIndex((o) => o.value === value),
    );
    const next = (at + step + options.length) % options.length;
    onChange(options[next].value);
    const buttons = (event.currentTarget as HTMLElement).querySelectorAll<HTMLButtonElement>("[role=radio]");
    buttons[next]?.focus();
  };
  return (
    <div class="grid grid-cols-4 gap-2" role="radiogroup" aria-label={label} onKeyDown={onKeyDown}>
      {options.map((o) => (
        <button
          type="button"
          key={o.value}
          role="radio"
          aria-checked={value === o.value}
          tabIndex={value === o.value ? 0 : -1}
          class={`${value === o.value ? "btn-primary" : "btn-secondary"} ${buttonClass}`}
          onClick={() => onChange(o.value)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}
