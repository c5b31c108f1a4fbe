// Prints two figures of the user interface: the time from opening "/" to the dashboard's
// counters on screen, with the default library of a first start, and the size of the bundle.
// usage: node tests/e2e/measure.mjs   (after `cmake --build build`)
import { readdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { startBrowser, startServer, tempDir } from "./harness.mjs";

const dist =
  process.env.LEXIWELL_UI_DIST ??
  fileURLToPath(new URL("../../build/ui-dist/assets/", import.meta.url));
for (const ext of [".js", ".css"]) {
  let raw = 0;
  let gz = 0;
  for (const name of readdirSync(dist).filter((n) => n.endsWith(ext))) {
    const bytes = readFileSync(join(dist, name));
    raw += bytes.length;
    gz += gzipSync(bytes, { level: 9 }).length;
  }
  console.log(
    `bundle ${ext}: ${(raw / 1024).toFixed(1)} KB, ${(gz / 1024).toFixed(1)} KB gzipped`,
  );
}

const dataDir = tempDir("measure");
const server = await startServer({ dataDir, autoImport: true });
try {
  // The first start imports the default lists in the background: wait until the count settles.
  let total = -1;
  for (let settled = 0; settled < 3;) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const now = (await server.invoke("stats")).total_count;
    settled = now === total && now > 0 ? settled + 1 : 0;
    total = now;
  }
  console.log(`library: ${total} words`);
  const browser = await startBrowser();
  const page = await browser.page();
  const times = [];
  for (let i = 0; i < 6; i++) {
    if (i === 0) await page.goto(server.launchUrl);
    else await page.reload();
    await page.getByTestId("tile-due").waitFor();
    times.push(await page.evaluate(() => performance.now()));
  }
  await browser.close();
  const warm = times.slice(1).sort((a, b) => a - b);
  console.log(
    `"/" to counters: first ${times[0].toFixed(0)} ms, then median ${warm[2].toFixed(0)} ms (of ${warm.length})`,
  );
} finally {
  await server.stop();
  rmSync(dataDir, { recursive: true, force: true });
}
