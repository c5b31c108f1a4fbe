// The stored theme value: "light" or "dark"; anything else is ignored.

export type Theme = "light" | "dark";
export const THEME_KEY = "theme";

export function parseTheme(text: string | null): Theme | null {
  return text === "dark" || text === "light" ? text : null;
}
