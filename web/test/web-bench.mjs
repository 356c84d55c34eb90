// make web-bench: runs the frame bench page (build/web-bench) in headless Chromium and prints
// its line; with --native FILE, the native build's line too and the ratio of the medians.
//
//   node web/test/web-bench.mjs [--page build/web-bench] [--native native-line.txt]

import { launchPhone, serve } from './browser.mjs';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', '..');
const pageDir = path.resolve(option('--page', path.join(root, 'build', 'web-bench')));
const nativeFile = option('--native', '');
const watchdog = setTimeout(() => {
  console.error('web-bench: still running after 180 s; stopping');
  process.exit(1);
}, 180000);

function median(line) {
  const m = /median ([0-9.]+) ms/.exec(line || '');
  return m ? Number(m[1]) : NaN;
}

async function main() {
  const server = await serve(pageDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmarsh-web-bench-'));
  const context = await launchPhone(profile, { viewport: { width: 800, height: 600 } });
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForFunction(() => window.qmBenchLines.some((l) => l.startsWith('frame_bench:')),
      null, { timeout: 150000, polling: 250 });
    const web = (await page.evaluate(() => window.qmBenchLines)).find((l) => l.startsWith('frame_bench:'));
    console.log(web);
    if (nativeFile) {
      const native = fs.readFileSync(nativeFile, 'utf8').trim();
      console.log(native);
      console.log(`web-bench: the browser's frame is ${(median(web) / median(native)).toFixed(2)}x the native one`);
    }
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    clearTimeout(watchdog);
  }
}

main().then(() => process.exit(0), (e) => {
  console.error(`web-bench: ${e.message}`);
  process.exit(1);
});
