// make web-test: plays the web build in Debian's Chromium, headless, as a phone in landscape
// would (touch, 915x412 CSS pixels at device pixel ratio 2.625), and keeps a screenshot of every
// step in build/web-test/.
//
//   node web/test/web-test.mjs [--page build/web] [--out build/web-test] [--solution FILE]
//
// Checks, in order: the first frame within 5 s of opening the page; the consent, the menu,
// level 1 and a vehicle reached by taps; a rail drawn by a touch drag between Level1's pivots
// (from the shipped solution) and the start button complete the level; the sound runs after
// the first touch; after a reload the progress is still there. Exits 0 when every check held.
//
// The page is served by a server of our own on 127.0.0.1 (a free port) that lives only as
// long as this run; a watchdog ends the whole run after kRunLimitMs whatever happens.

import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const kRunLimitMs = 240000;
const kFirstFrameMs = 5000;
const kViewport = { width: 915, height: 412 };
const kPixelRatio = 2.625;

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', '..');
const pageDir = path.resolve(option('--page', path.join(root, 'build', 'web')));
const outDir = path.resolve(option('--out', path.join(root, 'build', 'web-test')));
const solutionFile = path.resolve(
  option('--solution', path.join(root, 'assets', 'Solutions', 'Level1.json')));

const watchdog = setTimeout(() => {
  console.error(`web-test: still running after ${kRunLimitMs / 1000} s; stopping`);
  process.exit(1);
}, kRunLimitMs);

// ------------------------------------------------------------------ the server

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// Files of pageDir only: a path that leaves it is refused.
function serve(dir) {
  const server = createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) {
      name += 'index.html';
    }
    const file = path.resolve(dir, '.' + name);
    if (file !== dir && !file.startsWith(dir + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// ------------------------------------------------------------------ the browser

function findChromium() {
  if (process.env.QM_CHROMIUM) {
    return process.env.QM_CHROMIUM;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH (scripts/install-deps installs it; QM_CHROMIUM names another)');
}

const failures = [];
function check(ok, what) {
  console.log(`web-test: ${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) {
    failures.push(what);
  }
  return ok;
}

let shotCount = 0;
async function shot(page, name) {
  shotCount += 1;
  const file = path.join(outDir, `${String(shotCount).padStart(2, '0')}-${name}.png`);
  await page.screenshot({ path: file });
  console.log(`web-test: screenshot ${path.relative(root, file)}`);
  return file;
}

// The game's own answers (src/app/web_hooks.cpp).
async function scene(page) {
  return page.evaluate(() => (window.Module && Module._qm_scene ? Module.UTF8ToString(Module._qm_scene()) : ''));
}

async function pointOf(page, fn, a, b) {
  return page.evaluate(([fn, a, b]) => {
    const xy = Module._malloc(8);
    try {
      const ok = fn === 'item' ? Module.ccall('qm_item_point', 'number', ['string', 'number'], [a, xy])
        : Module.ccall('qm_world_point', 'number', ['number', 'number', 'number'], [a, b, xy]);
      return ok ? [Module.HEAPF32[xy >> 2], Module.HEAPF32[(xy >> 2) + 1]] : null;
    } finally {
      Module._free(xy);
    }
  }, [fn, a, b]);
}

async function storedInt(page, key) {
  return page.evaluate((key) => Module.ccall('qm_stored_int', 'number', ['string', 'number'], [key, -1]), key);
}

async function until(what, fn, timeoutMs = 30000, everyMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await fn();
    if (value) {
      return value;
    }
    if (Date.now() > end) {
      throw new Error(`${what}: not within ${timeoutMs / 1000} s`);
    }
    await new Promise((r) => setTimeout(r, everyMs));
  }
}

// Taps the control as a finger does, once the game says it can be tapped (on screen, in
// front, not moving).
async function tap(page, name) {
  const at = await until(`"${name}" tappable`, () => pointOf(page, 'item', name));
  await page.touchscreen.tap(at[0], at[1]);
  console.log(`web-test: tapped "${name}" at ${at.map((v) => v.toFixed(0)).join(', ')}`);
}

// One finger pressed at from, moved in steps to to, and lifted: touch events, as a phone's.
async function drag(cdp, from, to, steps = 12) {
  const point = (p) => [{ x: p[0], y: p[1], id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  const frame = () => new Promise((r) => setTimeout(r, 20));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  await frame();
  for (let i = 1; i <= steps; ++i) {
    const p = [from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
    await frame();
  }
  await frame();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function openPage(page, url) {
  const opened = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  const firstFrame = await until('the first frame', () => page.evaluate(() => window.qmFirstFrameAt || 0),
    kFirstFrameMs + 10000, 50);
  // Counted from the page's own start (navigation), as a player waits from the tap on the link.
  const navStart = await page.evaluate(() => performance.timeOrigin);
  const ms = firstFrame + (navStart - opened > 0 ? navStart - opened : 0);
  return Math.round(ms);
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  for (const f of fs.readdirSync(outDir)) {
    if (f.endsWith('.png')) {
      fs.rmSync(path.join(outDir, f));
    }
  }
  const solution = JSON.parse(fs.readFileSync(solutionFile, 'utf8'));
  const rail = solution.strokes.find((s) => s.kind === 'Rail');
  if (!rail) {
    throw new Error(`${solutionFile}: no Rail stroke to draw`);
  }

  const server = await serve(pageDir);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmarsh-web-test-'));
  const root_ = typeof process.getuid === 'function' && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    // The sandbox stays on for users; Chromium refuses to start with it as root.
    chromiumSandbox: !root_,
    args: [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // WebGL without a GPU: Chromium's own software rasteriser.
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    ],
    viewport: kViewport,
    deviceScaleFactor: kPixelRatio,
    isMobile: true,
    hasTouch: true,
  });
  const logs = [];
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.on('console', (m) => logs.push(`[${m.type()}] ${m.text()}`));
    page.on('pageerror', (e) => logs.push(`[pageerror] ${e.message}`));
    const cdp = await context.newCDPSession(page);

    // 1. The first frame.
    const firstMs = await openPage(page, url);
    await shot(page, 'first-frame');
    check(firstMs <= kFirstFrameMs, `first frame after ${firstMs} ms (at most ${kFirstFrameMs})`);
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.clientWidth, c.clientHeight, devicePixelRatio];
    });
    check(size[2] === kViewport.width && size[3] === kViewport.height,
      `canvas fills the page: ${size[2]}x${size[3]} CSS pixels, ${size[0]}x${size[1]} drawn at ratio ${size[4]}`);

    // 2. Consent, menu, level 1, a vehicle: by taps.
    check((await scene(page)) === 'Main menu', 'the game opens on "Main menu"');
    await tap(page, 'Agree button');
    await page.waitForTimeout(600);
    const sound = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    check(sound === 'running', `the sound runs after the first touch (AudioContext ${sound})`);
    check((await storedInt(page, 'PrivacyPolicy')) !== 0, 'the consent answer is stored');
    await tap(page, 'Play button');
    await page.waitForTimeout(300);
    await shot(page, 'menu-levels');
    await tap(page, 'Level 1 button');
    await page.waitForTimeout(300);
    await shot(page, 'menu-vehicles');
    await tap(page, 'Vehicle 1 button');
    await until('Level1', async () => (await scene(page)) === 'Level1');
    check(true, 'level 1 reached by taps');
    // The level frames itself as it opens; wait for the rail button to stand still.
    await until('the rail button', () => pointOf(page, 'item', '2_Rail button'));
    await page.waitForTimeout(1500);
    await shot(page, 'level1');

    // 3. A rail by a touch drag between the pivots, then start.
    // A completed level keeps its stars ("Stars1") and the progress ("Levels", the highest
    // level completed) in the store.
    const starsBefore = await storedInt(page, 'Stars1');
    check(starsBefore <= 0, `level 1 has no stars yet (${starsBefore})`);
    await tap(page, '2_Rail button');
    await page.waitForTimeout(300);
    const from = await pointOf(page, 'world', rail.from[0], rail.from[1]);
    const to = await pointOf(page, 'world', rail.to[0], rail.to[1]);
    check(from && to, `Level1's pivots on the page: (${from}) to (${to})`);
    await drag(cdp, from, to);
    await page.waitForTimeout(500);
    await shot(page, 'rail-drawn');
    await tap(page, 'Start button');
    await page.waitForTimeout(1500);
    await shot(page, 'running');
    const starsAfter = await until('level 1 completed (stars stored under "Stars1")', async () => {
      const v = await storedInt(page, 'Stars1');
      return v > 0 ? v : 0;
    }, 60000, 250).catch((e) => {
      check(false, e.message);
      return 0;
    });
    const levelsAfter = await storedInt(page, 'Levels');
    if (starsAfter) {
      check(levelsAfter >= 1, `level 1 completed with ${starsAfter} stars, "Levels" ${levelsAfter}`);
    }
    await page.waitForTimeout(2500);
    await shot(page, 'level1-complete');
    // Let the copy to the browser's storage finish.
    await until('progress copied to the browser\'s storage', () => page.evaluate(() => Module.qmSyncs > 0), 10000);

    // 4. Reload: the progress is still there.
    const againMs = await openPage(page, url);
    check(againMs <= kFirstFrameMs, `first frame after the reload in ${againMs} ms`);
    const kept = await storedInt(page, 'Levels');
    const keptStars = await storedInt(page, 'Stars1');
    check(starsAfter > 0 && kept === levelsAfter && keptStars === starsAfter,
      `after a reload "Levels" is ${kept} and "Stars1" ${keptStars}`);
    check((await storedInt(page, 'PrivacyPolicy')) !== 0, 'after a reload the consent answer is kept');
    await page.waitForTimeout(1000);
    await tap(page, 'Play button');
    await page.waitForTimeout(1200);
    await shot(page, 'reloaded-levels');

    // 5. The back key: the browser's back opens the in-game menu of a level, as Escape does.
    await tap(page, 'Level 2 button');
    await page.waitForTimeout(300);
    await tap(page, 'Vehicle 1 button');
    await until('Level2', async () => (await scene(page)) === 'Level2');
    await page.waitForTimeout(1500);
    await page.goBack({ waitUntil: 'commit' }).catch(() => {});
    await page.waitForTimeout(1200);
    check(page.url() === url && (await scene(page)) === 'Level2', 'the browser\'s back stays in the game');
    const menuOpen = await until('the in-game menu', () => pointOf(page, 'item', 'Resume button'), 5000)
      .catch(() => null);
    check(menuOpen !== null, 'the browser\'s back opens the in-game menu');
    await shot(page, 'back-key-menu');
    // Escape is the same key: it closes the menu again.
    await page.keyboard.press('Escape');
    const closed = await until('the menu closed', async () => (await pointOf(page, 'item', 'Resume button')) === null, 5000)
      .catch(() => false);
    check(closed, 'Escape closes the in-game menu');
  } finally {
    fs.writeFileSync(path.join(outDir, 'console.log'), logs.join('\n') + '\n');
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    clearTimeout(watchdog);
  }
}

main().then(() => {
  if (failures.length) {
    console.error(`web-test: ${failures.length} check(s) failed; see ${path.relative(root, outDir)}/`);
    process.exit(1);
  }
  console.log(`web-test: every check held; screenshots in ${path.relative(root, outDir)}/`);
  process.exit(0);
}, (e) => {
  console.error(`web-test: ${e.message}`);
  process.exit(1);
});
