// Light and dark theme: the marker "dark" on the document root, kept under "theme".
import { createContext, type ComponentChildren } from "preact";
import { useCallback, useContext, useEffect, useState } from "preact/hooks";
import { Moon, Sun } from "lucide-preact";
import { kv } from "../lib/kv";
import { useLoad } from "../lib/load";
import { parseTheme, THEME_KEY, type Theme } from "./theme-value";

function apply(theme: Theme): void {
  document.documentElement.classList.toggle("dark", theme === "dark");
}

interface ThemeState {
  theme: Theme;
  toggle: () => void;
}

const ThemeContext = createContext<ThemeState>({ theme: "light", toggle: () => {} });

export function ThemeProvider({ children }: { children: ComponentChildren }) {
  const [theme, setTheme] = useState<Theme>(() =>
    document.documentElement.classList.contains("dark") ? "dark" : "light",
  );
  useLoad(
    () => kv.read(THEME_KEY),
    [],
    (text) => {
      const stored = parseTheme(text);
      if (stored) setTheme(stored);
    },
  );
  useEffect(() => apply(theme), [theme]);
  const toggle = useCallback(() => {
    setTheme((old) => {
      const next: Theme = old === "dark" ? "light" : "dark";
      kv.write(THEME_KEY, next).catch(() => {});
      return next;
    });
  }, []);
  return <ThemeContext.Provider value={{ theme, toggle }}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeState {
  return useContext(ThemeContext);
}

/** The full-width theme switch that screens may place. */
export function ThemeSwitch() {
  const { theme, toggle } = useTheme();
  const dark = theme === "dark";
  return (
    <button
      type="button"
      onClick={toggle}
      class="flex w-full items-center gap-3 rounded-2xl border border-slate-200 bg-white px-4 py-3 text-left text-slate-700 shadow-sm hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-800 dark:text-slate-200 dark:hover:bg-slate-700"
    >
      {dark ? <Sun size={20} /> : <Moon size={20} />}
      <span class="flex-1">{dark ? "切换到日间模式" : "切换到夜间模式"}</span>
      <span class="text-sm text-slate-400">{dark ? "开灯" : "拉灯"}</span>
    </button>
  );
}
