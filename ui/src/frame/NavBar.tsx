import { BookOpen, Brain, House, LibraryBig, Settings2, TrendingUp } from "lucide-preact";
import { followLink, usePlace } from "../lib/router";
import { isActive, useHidden, visibleItems, type NavIcon } from "./navigation";

const ICONS: Record<NavIcon, typeof House> = {
  house: House,
  book: BookOpen,
  brain: Brain,
  library: LibraryBig,
  trend: TrendingUp,
  sliders: Settings2,
};

export function NavBar() {
  const { path } = usePlace();
  const [hidden] = useHidden();
  return (
    <nav
      aria-label="主导航"
      class="fixed inset-x-0 bottom-0 z-40 border-t border-slate-200 bg-white/95 pb-[env(safe-area-inset-bottom)] backdrop-blur dark:border-slate-800 dark:bg-slate-900/95"
    >
      <ul class="mx-auto flex max-w-[672px] justify-around px-2">
        {visibleItems(hidden).map((item) => {
          const Icon = ICONS[item.icon];
          const active = isActive(item.path, path);
          return (
            <li key={item.path} class="flex-1">
              <a
                href={item.path}
                onClick={(e) => followLink(e, item.path)}
                aria-current={active ? "page" : undefined}
                class={`flex flex-col items-center gap-0.5 py-2 text-xs ${
                  active ? "font-medium text-emerald-600 dark:text-emerald-400" : "text-slate-500 dark:text-slate-400"
                }`}
              >
                <Icon size={22} strokeWidth={active ? 2.5 : 1.75} />
                <span>{item.label}</span>
              </a>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
