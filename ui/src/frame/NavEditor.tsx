import { NAV_ITEMS, useHidden, writeHidden } from "./navigation";

/** Card "导航栏定制": one checkbox per item but settings, ticked while the item is shown. */
export function NavEditor() {
  const [hidden, setHidden] = useHidden();
  const change = (path: string, shown: boolean) => {
    const next = shown ? hidden.filter((p) => p !== path) : [...hidden.filter((p) => p !== path), path];
    setHidden(next);
    writeHidden(next).catch(() => {});
  };
  return (
    <section class="card">
      <h2 class="mb-3 font-semibold">导航栏定制</h2>
      <ul class="divide-y divide-slate-100 dark:divide-slate-800">
        {NAV_ITEMS.filter((item) => item.path !== "/settings").map((item) => (
          <li key={item.path}>
            <label class="flex cursor-pointer items-center justify-between py-2">
              <span>{item.label}</span>
              <input
                type="checkbox"
                class="h-5 w-5 accent-emerald-600"
                checked={!hidden.includes(item.path)}
                onChange={(e) => change(item.path, (e.currentTarget as HTMLInputElement).checked)}
              />
            </label>
          </li>
        ))}
      </ul>
      <p class="mt-2 text-xs text-slate-500 dark:text-slate-400">关闭后导航栏不再显示，仍可通过设置页进入</p>
    </section>
  );
}
