// make web-test: plays the web build in Debian's Chromium, headless, as a phone in landscape
// would (touch, 915x412 CSS pixels at device pixel ratio 2.625), and keeps a screenshot of every
// step in build/web-test/.
//
//   node web/test/web-test.mjs [--page build/web] [--out build/web-test] [--solution FILE]
//
// Checks, in order: the first frame within 5 s of opening the page; the consent, the menu,
// level 1 and a vehicle reached by taps; a rail drawn by a touch drag between Level1's pivots
// (from the shipped solution) and the start button complete the level; the sound runs after
// the first touch; after a reload the progress is still there; the page installs and plays
// offline (offline.mjs). Exits 0 when every check held.
//
// The page is served by a server of our own on 127.0.0.1 (a free port) that lives only as
// long as this run; a watchdog ends the whole run after kRunLimitMs whatever happens.

import { launchPhone, serve } from './browser.mjs';
import { installAndOffline } from './offline.mjs';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const kRunLimitMs = 420000;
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

// Fingers pressed at their from points, moved in steps to their to points, and lifted: touch
// events, as a phone's. fingers: [[from, to], ...].
async function touches(cdp, fingers, steps = 12) {
  const points = (t) => fingers.map(([from, to], id) => ({
    x: from[0] + (to[0] - from[0]) * t, y: from[1] + (to[1] - from[1]) * t,
    id: id + 1, radiusX: 4, radiusY: 4, force: 1,
  }));
  const frame = () => new Promise((r) => setTimeout(r, 20));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(0) });
  await frame();
  for (let i = 1; i <= steps; ++i) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(i / steps) });
    await frame();
  }
  await frame();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function drag(cdp, from, to) {
  await touches(cdp, [[from, to]]);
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

// The page in a browser that lacks what the game needs: the cover says so in words.
async function lacking(url, profileRoot, what, extraArgs, expect, initScript) {
  const profile = fs.mkdtempSync(path.join(profileRoot, 'lacking-'));
  const context = await launchPhone(profile, {
    viewport: kViewport, deviceScaleFactor: kPixelRatio, isMobile: true, hasTouch: true,
  }, extraArgs);
  try {
    if (initScript) {
      await context.addInitScript(initScript);
    }
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(url, { waitUntil: 'load' });
    const text = await page.evaluate(() => document.getElementById('status').textContent);
    check(expect.test(text), `without ${what} the page says: "${text}"`);
    await shot(page, `without-${what.toLowerCase()}`);
  } finally {
    await context.close();
  }
}

// The loading bar while the files arrive, on a slow line (about 3 MB/s).
async function loadingBar(url, profileRoot) {
  const profile = fs.mkdtempSync(path.join(profileRoot, 'slow-'));
  const context = await launchPhone(profile, {
    viewport: kViewport, deviceScaleFactor: kPixelRatio, isMobile: true, hasTouch: true,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 20, downloadThroughput: 3 * 1024 * 1024, uploadThroughput: 1024 * 1024,
    });
    await page.goto(url, { waitUntil: 'commit' });
    const share = await until('the loading bar moving', () => page.evaluate(() => {
      const w = parseFloat(document.getElementById('fill').style.width || '0');
      return w > 10 && w < 90 ? w : 0;
    }), 20000, 50).catch(() => 0);
    await shot(page, 'loading-bar');
    check(share > 0, `the loading bar shows the files arriving (${share}%)`);
    await until('the first frame on a slow line', () => page.evaluate(() => window.qmFirstFrameAt || 0), 60000, 100)
      .then(() => check(true, 'the game starts once the files are in'))
      .catch((e) => check(false, e.message));
  } finally {
    await context.close();
  }
}

// A browser set to Chinese: the game takes the browser's language, and its letters come from
// the web build's cut-down CJK font (the screenshot shows them).
async function inChinese(url, profileRoot) {
  const profile = fs.mkdtempSync(path.join(profileRoot, 'zh-'));
  const context = await launchPhone(profile, {
    viewport: kViewport, deviceScaleFactor: kPixelRatio, isMobile: true, hasTouch: true,
    locale: 'zh-CN',
  }, ['--lang=zh-CN']);
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(url, { waitUntil: 'load' });
    await until('the first frame in Chinese', () => page.evaluate(() => window.qmFirstFrameAt || 0), 15000, 50);
    await page.waitForTimeout(1200);
    await shot(page, 'consent-in-chinese');
  } finally {
    await context.close();
  }
}

// After the game has ended, the browser's back leaves the page (to the blank page it came from).
async function backLeaves(url, profileRoot) {
  const profile = fs.mkdtempSync(path.join(profileRoot, 'leave-'));
  const context = await launchPhone(profile, {
    viewport: kViewport, deviceScaleFactor: kPixelRatio, isMobile: true, hasTouch: true,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(url, { waitUntil: 'load' });
    await until('the first frame', () => page.evaluate(() => window.qmFirstFrameAt || 0), 15000, 50);
    await tap(page, 'Agree button');
    await page.waitForTimeout(1200);
    await page.keyboard.press('Escape');
    await until('the game ended', () => page.evaluate(() =>
      /closed/.test(document.getElementById('status').textContent)), 10000);
    await page.goBack({ waitUntil: 'commit' }).catch(() => {});
    const left = await until('the page left', async () => !page.url().startsWith(url.split('?')[0]),
      10000).catch(() => false);
    check(left, `after the game ended, back leaves the page (now at ${page.url()})`);
  } finally {
    await context.close();
  }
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
  // The editor's debug lines (a press is "mDown") tell how many presses a touch made.
  const url = `http://127.0.0.1:${server.address().port}/index.html?log=debug`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmarsh-web-test-'));
  const context = await launchPhone(profile, {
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
    // The panels slide in; the pictures wait for them to stand.
    await page.waitForTimeout(1200);
    await shot(page, 'menu-levels');
    await tap(page, 'Level 1 button');
    await page.waitForTimeout(1200);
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
    const logsBefore = logs.length;
    await drag(cdp, from, to);
    await page.waitForTimeout(500);
    const presses = logs.slice(logsBefore).filter((l) => /\bmDown\b/.test(l)).length;
    const releases = logs.slice(logsBefore).filter((l) => /\bmUp\b/.test(l)).length;
    check(presses === 1 && releases === 1,
      `the drag is one press and one release, not a touch and a mouse copy (${presses} and ${releases})`);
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
    // One finger in the sky pans the view; two fingers spreading apart zoom in.
    const span = async () => {
      const a = await pointOf(page, 'world', 0, 0);
      const b = await pointOf(page, 'world', 4, 0);
      return [a, Math.hypot(b[0] - a[0], b[1] - a[1])];
    };
    const [panBefore] = await span();
    await drag(cdp, [600, 150], [450, 150]);
    await page.waitForTimeout(400);
    const [panAfter, spanBefore] = await span();
    check(Math.abs(panAfter[0] - panBefore[0]) > 20,
      `one finger pans the view (a point moved ${(panAfter[0] - panBefore[0]).toFixed(0)} px)`);
    await touches(cdp, [[[420, 150], [300, 150]], [[520, 150], [640, 150]]]);
    await page.waitForTimeout(400);
    const [, spanAfter] = await span();
    check(spanAfter > spanBefore * 1.1,
      `two fingers pinch the zoom (4 m span ${spanBefore.toFixed(0)} -> ${spanAfter.toFixed(0)} px)`);
    await shot(page, 'pan-and-pinch');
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


    // A rotation to portrait: the canvas follows and the level shows letterboxed.
    await page.setViewportSize({ width: kViewport.height, height: kViewport.width });
    await page.waitForTimeout(800);
    const turned = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.clientWidth, c.clientHeight, c.width, c.height];
    });
    check(turned[0] === kViewport.height && turned[1] === kViewport.width &&
      Math.abs(turned[2] - kViewport.height * kPixelRatio) < 2,
      `after a rotation the canvas is ${turned[0]}x${turned[1]} CSS pixels, ${turned[2]}x${turned[3]} drawn`);
    await shot(page, 'portrait');
    await page.setViewportSize(kViewport);

    // The skip button: a house rewarded video (its notifications come from browser timers
    // through the main-thread queue), played out, skips to the next level.
    await page.waitForTimeout(1500);
    await tap(page, 'Skip button');
    await page.waitForTimeout(2500);
    await shot(page, 'rewarded-video');
    const skipped = await until('Level3 after the video', async () => (await scene(page)) === 'Level3', 20000)
      .catch(() => false);
    check(skipped, 'the skip button plays the rewarded video and skips to level 3');

    // Quitting: the back key in the level opens the menu, its main menu button goes home, and
    // the back key on the main panel is its quit button; the page then says the game closed.
    await page.keyboard.press('Escape');
    await tap(page, 'Main menu button');
    await until('the main menu', async () => (await scene(page)) === 'Main menu');
    await page.waitForTimeout(1200);
    await page.keyboard.press('Escape');
    const endedText = await until('the page saying the game closed', () => page.evaluate(() => {
      const cover = document.getElementById('cover');
      return !cover.classList.contains('hidden') && document.getElementById('status').textContent;
    }), 10000).catch(() => '');
    check(/closed/.test(endedText), `the back key on the main menu quits: "${endedText}"`);
    await shot(page, 'quit');

    await backLeaves(url, os.tmpdir());
    await loadingBar(url, os.tmpdir());
    await inChinese(url, os.tmpdir());
    await lacking(url, os.tmpdir(), 'WebGL', ['--disable-webgl'], /WebGL/);
    // An old browser: no WebAssembly before the page's scripts run.
    await lacking(url, os.tmpdir(), 'WebAssembly', [], /WebAssembly/, () => {
      delete window.WebAssembly;
    });
    await installAndOffline({ check, shot, until, storedInt, scene, tap, openPage, phone: {
      viewport: kViewport, deviceScaleFactor: kPixelRatio, isMobile: true, hasTouch: true,
    } }, { context, page, cdp, url, pageDir, root });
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
