// make web-bench: runs the frame bench page (build/web-bench) in headless Chromium and prints
// its line; with --native FILE, the native build's line too and the ratio of the medians.
// With --game DIR (the game's page, build/web), then plays a level as a phone would: a phone
// held sideways (--viewport, 844x390 CSS pixels unless given, at --ratio 3, which the page caps
// as it does for players), the level opened with its solution drawn by touch, and the CPU
// slowed --throttle times (4 unless given: a low-end phone, through the DevTools protocol's
// Emulation.setCPUThrottlingRate). Printed: the main-thread work of each animation frame
// (p50, p95, the worst) and the long tasks (over 50 ms) of the run and of the level-complete
// panel, and how many frames of the level at rest drew anything through WebGL.
//
//   node web/test/web-bench.mjs [--page build/web-bench] [--native native-line.txt]
//     [--game build/web] [--level Level27] [--viewport 844x390] [--ratio 3] [--throttle 4]
//     [--silent]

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
const gameDir = option('--game', '');
const level = option('--level', 'Level27');
const [viewWidth, viewHeight] = option('--viewport', '844x390').split('x').map(Number);
const ratio = Number(option('--ratio', '3'));
const throttle = Number(option('--throttle', '4'));
// --silent: no Web Audio for the page (the game then runs without sound), to tell the sound's
// share of the main thread from the frames'.
const silent = args.includes('--silent');
const watchdog = setTimeout(() => {
  console.error('web-bench: still running after 420 s; stopping');
  process.exit(1);
}, 420000);

function median(line) {
  const m = /median ([0-9.]+) ms/.exec(line || '');
  return m ? Number(m[1]) : NaN;
}

async function main() {
  // --page none: the level alone.
  if (option('--page', '') !== 'none') {
    await frameBench();
  }
  if (gameDir) {
    await levelBench();
  }
  clearTimeout(watchdog);
}

async function frameBench() {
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
  }
}

// ------------------------------------------------------------------ a level as a phone plays it

// Before the page's own scripts: the level to open (the page's Module gains the arguments),
// the main-thread time of each animation frame's callbacks, the WebGL draws made in it, and
// the long tasks.
function instrument([args, silent]) {
  if (silent) {
    window.AudioContext = undefined;
    window.webkitAudioContext = undefined;
  }
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() { return module; },
    set(m) { m.arguments = args; module = m; },
  });
  window.qmFrames = [];  // {work, draws} per animation frame
  window.qmLongTasks = [];
  let draws = 0;
  for (const proto of [WebGLRenderingContext.prototype, window.WebGL2RenderingContext && WebGL2RenderingContext.prototype]) {
    if (!proto) continue;
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'clear']) {
      const original = proto[name];
      if (original) {
        proto[name] = function (...a) { ++draws; return original.apply(this, a); };
      }
    }
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((t) => {
    const before = draws;
    const t0 = performance.now();
    try {
      callback(t);
    } finally {
      window.qmFrames.push({ work: performance.now() - t0, draws: draws - before });
    }
  });
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.qmLongTasks.push({ at: e.startTime, ms: e.duration });
  }).observe({ type: 'longtask', buffered: true });
}

function stats(frames) {
  const work = frames.map((f) => f.work).sort((a, b) => a - b);
  const at = (p) => (work.length ? work[Math.min(work.length - 1, Math.round(p * (work.length - 1)))] : NaN);
  return { frames: work.length, p50: at(0.5), p95: at(0.95), worst: at(1) };
}

async function levelBench() {
  const server = await serve(gameDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmarsh-web-level-bench-'));
  const context = await launchPhone(profile, {
    viewport: { width: viewWidth, height: viewHeight }, deviceScaleFactor: ratio,
    isMobile: true, hasTouch: true,
  });
  const until = async (what, fn, ms = 60000) => {
    const end = Date.now() + ms;
    for (;;) {
      const v = await fn().catch(() => null);
      if (v) return v;
      if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.addInitScript(instrument, [['--data-dir', '/persist/Quillmarsh', '--scene', level], silent]);
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    const cdp = await context.newCDPSession(page);
    const sceneNow = () => page.evaluate(() => (Module._qm_scene ? Module.UTF8ToString(Module._qm_scene()) : ''));
    await until(level, async () => (await sceneNow()) === level);
    const pointOf = (fn, a, b) => page.evaluate(([fn, a, b]) => {
      const xy = Module._malloc(8);
      try {
        const ok = fn === 'item' ? Module.ccall('qm_item_point', 'number', ['string', 'number'], [a, xy])
          : Module.ccall('qm_world_point', 'number', ['number', 'number', 'number'], [a, b, xy]);
        return ok ? [Module.HEAPF32[xy >> 2], Module.HEAPF32[(xy >> 2) + 1]] : null;
      } finally {
        Module._free(xy);
      }
    }, [fn, a, b]);
    const tap = async (name) => {
      const at = await until(`"${name}" tappable`, () => pointOf('item', name));
      await page.touchscreen.tap(at[0], at[1]);
    };
    const touch = (type, at) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: at ? [{ x: at[0], y: at[1], id: 1, radiusX: 4, radiusY: 4, force: 1 }] : [] });
    const pause = (ms) => new Promise((r) => setTimeout(r, ms));
    const frames = () => page.evaluate(() => window.qmFrames.length);
    const since = (n) => page.evaluate((n) => window.qmFrames.slice(n), n);

    // At rest: the level opened and settled, nothing touched.
    await pause(3000);
    let mark = await frames();
    await pause(3000);
    const rest = await since(mark);
    const restDrew = rest.filter((f) => f.draws > 0).length;
    console.log(`web-bench: ${level} at rest: ${restDrew} of ${rest.length} animation frames drew through WebGL`);

    const kinds = JSON.parse(fs.readFileSync(path.join(root, 'assets', 'ElementKinds.json'), 'utf8')).kinds;
    const buttonOf = (kind) => kinds.find((k) => k.name === kind).button;
    const solution = JSON.parse(fs.readFileSync(path.join(root, 'assets', 'Solutions', `${level}.json`), 'utf8'));
    for (const s of solution.strokes) {
      await tap(buttonOf(s.kind));
      await pause(300);
      if (s.kind === 'Remove') {
        const at = await pointOf('world', s.at[0], s.at[1]);
        await page.touchscreen.tap(at[0], at[1]);
        continue;
      }
      const from = await pointOf('world', s.from[0], s.from[1]);
      const to = await pointOf('world', s.to[0], s.to[1]);
      await touch('touchStart', from);
      await pause(40);
      for (let i = 1; i <= 10; ++i) {
        await touch('touchMove', [from[0] + (to[0] - from[0]) * i / 10, from[1] + (to[1] - from[1]) * i / 10]);
        await pause(30);
      }
      await pause(40);
      await touch('touchEnd', null);
      await pause(200);
    }
    const ratioShown = await page.evaluate(() => Module.qmDrawingRatio || window.devicePixelRatio);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    const t0 = await page.evaluate(() => performance.now());
    mark = await frames();
    await tap('Start button');
    // The run, until the complete panel shows (the level's event is not visible to the page:
    // the panel's Next button becoming tappable stands for it), then the panel's first seconds.
    const runStart = mark;
    await until('the level-complete panel', async () => (await pointOf('item', 'Next button')) !== null, 120000)
      .catch(() => null);
    const panelMark = await frames();
    const tPanel = await page.evaluate(() => performance.now());
    await pause(4000);
    const all = await since(runStart);
    const run = all.slice(0, panelMark - runStart);
    const panel = all.slice(panelMark - runStart);
    const longs = await page.evaluate(() => window.qmLongTasks);
    const longIn = (a, b) => longs.filter((l) => l.at >= a && l.at < b).map((l) => l.ms);
    const tEnd = await page.evaluate(() => performance.now());
    const line = (what, f, l) => {
      const s = stats(f);
      console.log(`web-bench: ${level} ${what} at ${viewWidth}x${viewHeight}, ratio ${ratioShown}, CPU ${throttle}x slower: ` +
        `${s.frames} frames, main-thread work p50 ${s.p50.toFixed(1)} ms, p95 ${s.p95.toFixed(1)} ms, ` +
        `worst ${s.worst.toFixed(1)} ms; long tasks ${l.length}${l.length ? ' (longest ' + Math.max(...l).toFixed(0) + ' ms)' : ''}`);
    };
    line('run', run, longIn(t0, tPanel));
    line('complete panel', panel, longIn(tPanel, tEnd));
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => {
  console.error(`web-bench: ${e.message}`);
  process.exit(1);
});
