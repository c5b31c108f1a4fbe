import { render } from "preact";
import "./styles.css";
import { App } from "./app";
import { registerWebApp } from "./frame/install";
import { kv } from "./lib/kv";
import { parseTheme, THEME_KEY } from "./frame/theme-value";

// A dark theme is put on before the first paint, so a reload does not flash light; the frame
// still owns the theme once it runs.
const storedTheme = Promise.race([
  kv.read(THEME_KEY),
  new Promise<null>((resolve) => setTimeout(() => resolve(null), 300)),
]);
void storedTheme.then((text) => {
  if (parseTheme(text) === "dark") document.documentElement.classList.add("dark");
  render(<App />, document.getElementById("app")!);
  registerWebApp();
});
