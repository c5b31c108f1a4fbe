import { defineConfig } from "vitest/config";
import tailwindcss from "@tailwindcss/vite";

// The bundle is embedded into the executable, so it must be self-contained: no CDN, no
// runtime code generation (the page policy forbids eval).
export default defineConfig({
  plugins: [tailwindcss()],
  oxc: { jsx: { runtime: "automatic", importSource: "preact" } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    reportCompressedSize: false,
  },
  test: {
    include: ["src/**/*.test.ts"],
    environment: "node",
  },
});
