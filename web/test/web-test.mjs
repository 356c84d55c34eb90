// make web-test: plays the web build in Debian's Chromium, headless, as a phone in landscape
// would (touch, 915x412 CSS pixels at device pixel ratio 2.625), and keeps a screenshot of every
// step in build/web-test/.
//
//   node web/test/web-test.mjs [--page build/web] [--out build/web-test] [--solution FILE]
//
// Checks, in order: the first frame within 5 s of opening the page; the consent, the menu,
// level 1 and a vehicle reached by taps; a rail drawn by a touch drag between Level1's pivots
// (from the shipped solution) and the start button complete the level; the sound waits for the
// first touch and runs after it; after a reload the progress is still there; the fullscreen
// buttons; a phone held upright waits under the turn screen; the main menu stays in place of
// quitting; the bytes and first frames of a first and a repeat visit on a 4G line (light.mjs);
// the page installs and plays offline (offline.mjs);
// and more (the README lists them). Then the layout's parts of the walk on phones of 640x360,
// 740x360 and 844x390 at ratio 3, touch only, each run's fps printed beside 844x390 at ratio 1.
// Exits 0 when every check held.
//
// The page is served by a server of our own on 127.0.0.1 (a free port) that lives only as
// long as this run; a watchdog ends the whole run after kRunLimitMs whatever happens.

import { launchPhone, serve } from './browser.mjs';
import { lightness, soundsLoaded } from './light.mjs';
import { installAndOffline } from './offline.mjs';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const kRunLimitMs = 600000;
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

// Runs fn(arg) in the page and returns its value, as a read, not as a touch: Playwright's own
// evaluate counts as a user gesture, which lets the page start its sound (and anything else
// that waits for the player's first touch) with no touch at all.
const pageSessions = new WeakMap();
async function quietly(page, fn, arg) {
  let cdp = pageSessions.get(page);
  if (!cdp) {
    cdp = await page.context().newCDPSession(page);
    pageSessions.set(page, cdp);
  }
  const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', {
    expression: `(${fn})(${JSON.stringify(arg)})`, returnByValue: true, awaitPromise: true, userGesture: false,
  });
  if (exceptionDetails) {
    throw new Error(`in the page: ${exceptionDetails.exception ? exceptionDetails.exception.description : exceptionDetails.text}`);
  }
  return result.value;
}

// The game's own answers (src/app/web_hooks.cpp).
async function scene(page) {
  return quietly(page, () => (window.Module && Module._qm_scene ? Module.UTF8ToString(Module._qm_scene()) : ''));
}

async function pointOf(page, fn, a, b) {
  return quietly(page, ([fn, a, b]) => {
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
  return quietly(page, (key) => Module.ccall('qm_stored_int', 'number', ['string', 'number'], [key, -1]), key);
}

// The text stored under key, null when the key is absent.
async function storedText(page, key) {
  return quietly(page, (key) => {
    const at = Module.ccall('qm_stored_text', 'number', ['string'], [key]);
    return at ? Module.UTF8ToString(at) : null;
  }, key);
}

async function soundState(page) {
  return quietly(page, () => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
}

// The drawing buffer as it is: its pixels per CSS pixel, the ratio the game chose and the
// device's.
async function drawing(page) {
  return quietly(page, () => {
    const c = document.getElementById('canvas');
    return { drawn: c.width / c.clientWidth, chosen: Module.qmDrawingRatio, device: devicePixelRatio,
      width: c.width, height: c.height };
  });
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
  const firstFrame = await until('the first frame', () => quietly(page, () => window.qmFirstFrameAt || 0),
    kFirstFrameMs + 10000, 50);
  // Counted from the page's own start (navigation), as a player waits from the tap on the link.
  const navStart = await quietly(page, () => performance.timeOrigin);
  const ms = firstFrame + (navStart - opened > 0 ? navStart - opened : 0);
  return Math.round(ms);
}

// The drawing buffer draws at the game's choice, at most 2 pixels per CSS pixel.
function checkCapped(buffer, where = '') {
  const expected = Math.min(buffer.chosen, buffer.device);
  check(buffer.drawn <= 2.001 && Math.abs(buffer.drawn - expected) < 0.01,
    `${where}the drawing buffer is capped: ${buffer.width}x${buffer.height} at ratio ${buffer.drawn.toFixed(3)} ` +
    `(chosen ${buffer.chosen}, device ${buffer.device})`);
}

// The phone takes the sound away (a call, another app's sound: the AudioContext is suspended)
// and the next touch, touch(), brings it back.
async function soundAfterInterruption(page, touch) {
  await quietly(page, () => Module.SDL2.audioContext.suspend());
  await page.waitForTimeout(400);
  const away = await soundState(page);
  await touch();
  const back = await until('the sound back', async () => ((await soundState(page)) === 'running' ? 'running' : ''), 3000)
    .catch(() => soundState(page));
  check(away === 'suspended' && back === 'running',
    `after an interruption the next touch resumes the sound (AudioContext ${away}, then ${back})`);
}

// Phones held sideways, touch only, at device pixel ratio 3; 844x390 is a notched one.
const kPhones = [
  { width: 640, height: 360 },
  { width: 740, height: 360 },
  { width: 844, height: 390, notch: { top: 0, left: 47, right: 47, bottom: 21 } },
];
const kPhoneRatio = 3;

// Counts the page's animation frames (the game draws one in each) from now on.
async function countFrames(page) {
  await quietly(page, () => {
    window.qmCounted = { frames: 0, from: performance.now() };
    const tick = () => {
      window.qmCounted.frames += 1;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

async function countedFps(page) {
  return quietly(page, () => window.qmCounted.frames * 1000 / (performance.now() - window.qmCounted.from));
}

// Every control named lies inside the safe area left by the notch, and so does the canvas.
async function checkSafeArea(page, name, notch, controls) {
  const box = await quietly(page, () => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight];
  });
  const [left, top, right, bottom, w, h] = box;
  const inside = (x, y) => x >= notch.left && x <= w - notch.right && y >= notch.top && y <= h - notch.bottom;
  check(left === notch.left && top === notch.top && right === w - notch.right && bottom === h - notch.bottom,
    `${name}: the canvas keeps to the safe area (${left}, ${top} to ${right}, ${bottom} of ${w}x${h})`);
  const outside = [];
  for (const control of controls) {
    const at = await pointOf(page, 'item', control);
    if (!at || !inside(at[0], at[1])) {
      outside.push(`${control} at ${at ? at.map((v) => v.toFixed(0)).join(', ') : 'nowhere'}`);
    }
  }
  check(outside.length === 0, `${name}: the controls stand clear of the notch (${outside.join('; ') || controls.length + ' checked'})`);
}

// The parts of the walk-through that show a size's layout, by touch alone: the menu, level 1
// built by a touch drag and completed, with the run's frame rate and the drawing ratio the game
// chose on the way. Returns the run's fps.
async function phoneWalk(url, profileRoot, rail, phone, ratio) {
  const name = `${phone.width}x${phone.height} at ratio ${ratio}`;
  const tag = `${phone.width}x${phone.height}-r${ratio}`;
  const profile = fs.mkdtempSync(path.join(profileRoot, 'phone-'));
  const context = await launchPhone(profile, {
    viewport: { width: phone.width, height: phone.height }, deviceScaleFactor: ratio, isMobile: true, hasTouch: true,
  });
  const logs = [];
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.on('console', (m) => logs.push(m.text()));
    const cdp = await context.newCDPSession(page);
    if (phone.notch) {
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: phone.notch });
    }
    await openPage(page, url);
    await page.waitForTimeout(1200);
    await shot(page, `${tag}-consent`);
    await tap(page, 'Agree button');
    await tap(page, 'Play button');
    await page.waitForTimeout(1200);
    await shot(page, `${tag}-levels`);
    await tap(page, 'Level 1 button');
    await page.waitForTimeout(1200);
    await shot(page, `${tag}-vehicles`);
    await tap(page, 'Vehicle 1 button');
    await until('Level1', async () => (await scene(page)) === 'Level1');
    await until('the rail button', () => pointOf(page, 'item', '2_Rail button'));
    await page.waitForTimeout(1500);
    await shot(page, `${tag}-level1`);
    if (phone.notch) {
      await checkSafeArea(page, name, phone.notch,
        ['2_Rail button', 'Remove button', 'Menu button', 'Skip button', 'Start button', 'Clear button', 'Undo button']);
    }
    await tap(page, '2_Rail button');
    await page.waitForTimeout(300);
    const from = await pointOf(page, 'world', rail.from[0], rail.from[1]);
    const to = await pointOf(page, 'world', rail.to[0], rail.to[1]);
    await drag(cdp, from, to);
    await page.waitForTimeout(500);
    await shot(page, `${tag}-rail-drawn`);
    await tap(page, 'Start button');
    await countFrames(page);
    const stars = await until('level 1 completed', async () => Math.max(0, await storedInt(page, 'Stars1')), 60000, 100)
      .catch(() => 0);
    const fps = await countedFps(page);
    const buffer = await drawing(page);
    check(stars > 0, `${name}: level 1 built by a touch drag and completed (${stars} stars)`);
    if (ratio > 2) {
      checkCapped(buffer, `${name}: `);
    }
    const steps = logs.map((l) => /drawing at ([\d.]+) pixels per CSS pixel/.exec(l)).filter(Boolean).map((m) => m[1]);
    console.log(`web-test: fps ${name}: the run of level 1 at ${fps.toFixed(1)} fps, drawn at ratio ` +
      `${buffer.drawn.toFixed(3)} (${buffer.width}x${buffer.height}; lowered on the way: ${steps.join(' -> ') || 'no'})`);
    await page.waitForTimeout(2000);
    await shot(page, `${tag}-complete`);
    return fps;
  } finally {
    await context.close();
  }
}

// Each phone size in turn; on 844x390 the same walk at ratio 1 too, the frame rate the ratio
// chosen at 3 is to come near.
async function phoneSizes(url, profileRoot, rail) {
  for (const phone of kPhones) {
    await phoneWalk(url, profileRoot, rail, phone, kPhoneRatio);
  }
  const last = kPhones[kPhones.length - 1];
  await phoneWalk(url, profileRoot, rail, { width: last.width, height: last.height }, 1);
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
    await portraitWords(page, 'ChineseSimplified');
  } finally {
    await context.close();
  }
}

// The text of key in the game's table (assets/Languages.csv) in language.
function tableText(key, language) {
  const cells = (line) => {
    const out = [''];
    let quoted = false;
    for (let i = 0; i < line.length; ++i) {
      const c = line[i];
      if (c === '"' && quoted && line[i + 1] === '"') {
        out[out.length - 1] += '"';
        ++i;
      } else if (c === '"') {
        quoted = !quoted;
      } else if (c === ',' && !quoted) {
        out.push('');
      } else {
        out[out.length - 1] += c;
      }
    }
    return out;
  };
  const lines = fs.readFileSync(path.join(root, 'assets', 'Languages.csv'), 'utf8').split('\n');
  const header = cells(lines[0]);
  const row = lines.map(cells).find((r) => r[0] === key);
  return row ? row[header.indexOf(language)] : undefined;
}

async function gameTime(page) {
  return page.evaluate(() => Module._qm_time());
}

// What the turn screen shows: null while it is hidden.
async function turnScreen(page) {
  return page.evaluate(() => {
    const turn = document.getElementById('turn');
    const picture = document.getElementById('turn-picture');
    return turn.classList.contains('hidden') ? null : {
      text: document.getElementById('turn-text').textContent,
      picture: picture.complete && picture.naturalWidth > 0,
    };
  });
}

// Where the game is: its scene, game time and where the level's origin shows (a restarted
// level frames itself anew).
async function whereTheGameIs(page) {
  return { scene: await scene(page), time: await gameTime(page), origin: await pointOf(page, 'world', 0, 0) };
}

// A phone held upright: the game stands still under the page's turn screen, in the game's
// words with its picture; turned back, it goes on where it was.
async function portraitHoldsTheGame(page, before) {
  const english = tableText('turn_phone', 'English');
  const shown = await until('the turn screen', () => turnScreen(page), 5000).catch(() => null);
  check(shown && shown.text === english && shown.picture,
    `upright, the page shows the turn screen: "${shown && shown.text}", picture ${shown && shown.picture}`);
  const heldAt = await gameTime(page);
  await page.waitForTimeout(1000);
  const heldTime = await gameTime(page);
  check(heldTime === heldAt, `upright, the game stands still (game time ${heldAt.toFixed(2)} -> ${heldTime.toFixed(2)} s)`);
  await page.setViewportSize(kViewport);
  await page.waitForTimeout(800);
  const after = await whereTheGameIs(page);
  const hidden = (await turnScreen(page)) === null;
  const samePlace = before.origin && after.origin &&
    Math.hypot(after.origin[0] - before.origin[0], after.origin[1] - before.origin[1]) < 1;
  check(hidden && after.scene === before.scene && after.time > heldTime && samePlace,
    `turned back, the game goes on where it was (${after.scene}, game time ${heldTime.toFixed(2)} -> ` +
    `${after.time.toFixed(2)} s, the level's origin at ${after.origin} as before)`);
  await shot(page, 'turned-back');
}

// The fullscreen button of a menu: a tap enters the browser's fullscreen, a second leaves it.
async function fullscreenByTap(page, where) {
  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await tap(page, 'Fullscreen button');
  const entered = await until('fullscreen', fullscreen, 5000).catch(() => false);
  check(entered, `the fullscreen button of ${where} enters fullscreen on a tap`);
  await shot(page, `fullscreen-${where.replace(/^the /, '').replace(/ /g, '-')}`);
  await tap(page, 'Fullscreen button');
  const left = await until('fullscreen left', async () => !(await fullscreen()), 5000).catch(() => false);
  check(left, `a second tap on it leaves fullscreen (${where})`);
  await page.waitForTimeout(600);
}

// In a page there is no process to end: the main panel has no quit button, and the back key
// there (Escape or the browser's back) leaves the player on the menu, in the page.
async function backStaysOnTheMenu(page, url) {
  await until('the play button', () => pointOf(page, 'item', 'Play button'), 10000);
  const quit = await pointOf(page, 'item', 'Quit button');
  check(quit === null, 'the main menu in the page has no quit button');
  await page.keyboard.press('Escape');
  await page.goBack({ waitUntil: 'commit' }).catch(() => {});
  await page.waitForTimeout(1500);
  // Should the game have ended, the page says so, and the browser's back leaves it.
  const covered = await page.evaluate(() => !document.getElementById('cover').classList.contains('hidden'))
    .catch(() => true);
  const play = await pointOf(page, 'item', 'Play button').catch(() => null);
  const now = await scene(page).catch(() => '');
  check(!covered && page.url() === url && now === 'Main menu' && play !== null,
    `the back key on the main menu stays on the menu, in the page (at ${page.url()}, scene "${now}")`);
  await shot(page, 'menu-stays');
}

// The upright text in another language: the game's own words for it.
async function portraitWords(page, language) {
  await page.setViewportSize({ width: kViewport.height, height: kViewport.width });
  const expected = tableText('turn_phone', language);
  const shown = await until('the turn screen', () => turnScreen(page), 5000).catch(() => null);
  check(shown && shown.text === expected, `upright in ${language} the page says: "${shown && shown.text}"`);
  await shot(page, `portrait-in-${language.toLowerCase()}`);
}

// A desktop browser: a tall window with a mouse keeps the game's own letterbox (no turn
// screen), and without the Fullscreen API the menu shows no fullscreen button.
// Two tabs of the game in one browser: the second says the game is open in another tab and
// does not start; its "Play here" takes the store over (the first then shows the message and
// copies nothing more out), and the first's "Play here" takes it back with what the second
// stored.
async function oneTabOwnsTheStore(url, profileRoot) {
  const profile = fs.mkdtempSync(path.join(profileRoot, 'tabs-'));
  const context = await launchPhone(profile, {
    viewport: kViewport, deviceScaleFactor: kPixelRatio, isMobile: true, hasTouch: true,
  });
  // Both read nothing while a tab reloads.
  const message = (page) => quietly(page, () => {
    const box = document.getElementById('elsewhere');
    return box && box.isConnected ? document.getElementById('elsewhere-text').textContent : '';
  }).catch(() => '');
  const started = (page) => quietly(page, () => window.qmFirstFrameAt || 0).catch(() => 0);
  try {
    const first = context.pages()[0] || (await context.newPage());
    await first.goto(url, { waitUntil: 'load' });
    await until('the first tab\'s first frame', () => started(first), 15000, 50);
    const second = await context.newPage();
    await second.goto(url, { waitUntil: 'load' });
    const said = await until('the second tab\'s message', () => message(second), 10000).catch(() => '');
    await second.waitForTimeout(1500);
    check(said === 'Quillmarsh is open in another tab.' && !(await started(second)),
      `a second tab says "${said}" and does not start the game`);
    await shot(second, 'second-tab');

    await second.tap('#play-here');
    const took = await until('the second tab\'s first frame', () => started(second), 15000, 50)
      .catch(() => 0);
    const stopped = await until('the first tab stopped',
      async () => (await message(first)) && quietly(first, () => Module.qmStoreReady === false), 10000)
      .catch(() => false);
    check(took && stopped, '"Play here" starts the game in the second tab and the first shows the message');
    await shot(first, 'taken-over');

    // The new owner stores the consent answer; the old one, told that its game wrote (its copy
    // of the store has no answer), copies nothing out over it.
    await tap(second, 'Agree button');
    await until('the answer copied out', () => quietly(second, () => Module.qmSyncs > 0), 10000).catch(() => false);
    const syncsBefore = await quietly(first, () => Module.qmSyncs || 0);
    await quietly(first, () => Module.qmStoreWritten());
    await first.waitForTimeout(1000);
    const syncsAfter = await quietly(first, () => Module.qmSyncs || 0);
    check(syncsAfter === syncsBefore, `the first tab copies nothing out after the take-over (${syncsBefore} copies, then ${syncsAfter})`);

    await first.tap('#play-here');
    await first.waitForLoadState('load');
    const back = await until('the first tab back', async () => (await started(first)) && !(await message(first)), 15000, 50)
      .catch(() => 0);
    const answer = back ? await storedText(first, 'PrivacyPolicy') : null;
    const secondSays = await until('the second tab\'s message', () => message(second), 10000).catch(() => '');
    check(back && answer === 'True' && secondSays !== '',
      `taken back, the first tab reads what the second stored (${JSON.stringify(answer)}) and the second shows the message`);
    await shot(second, 'taken-back');
  } finally {
    await context.close();
  }
}

async function desktopTallWindow(url, profileRoot) {
  const profile = fs.mkdtempSync(path.join(profileRoot, 'desktop-'));
  const context = await launchPhone(profile, {
    viewport: { width: 560, height: 900 }, deviceScaleFactor: 1, isMobile: false, hasTouch: false,
  });
  try {
    await context.addInitScript(() => {
      for (const name of ['fullscreenEnabled', 'webkitFullscreenEnabled']) {
        Object.defineProperty(Document.prototype, name, { get: () => false, configurable: true });
      }
    });
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(url, { waitUntil: 'load' });
    await until('the first frame', () => page.evaluate(() => window.qmFirstFrameAt || 0), 15000, 50);
    const click = async (name) => {
      const at = await until(`"${name}" clickable`, () => pointOf(page, 'item', name));
      await page.mouse.click(at[0], at[1]);
    };
    await click('Agree button');
    await until('the play button', () => pointOf(page, 'item', 'Play button'), 10000);
    await page.waitForTimeout(1200);
    check((await pointOf(page, 'item', 'Fullscreen button')) === null,
      'without the Fullscreen API the menu shows no fullscreen button');
    await click('Play button');
    await page.waitForTimeout(1200);
    await click('Level 1 button');
    await page.waitForTimeout(1200);
    await click('Vehicle 1 button');
    await until('Level1', async () => (await scene(page)) === 'Level1');
    const t0 = await gameTime(page);
    await page.waitForTimeout(1500);
    const t1 = await gameTime(page);
    check((await turnScreen(page)) === null && t1 > t0,
      `a tall desktop window keeps the letterbox: no turn screen, game time ${t0.toFixed(2)} -> ${t1.toFixed(2)} s`);
    await shot(page, 'desktop-tall-window');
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
    const size = await quietly(page, () => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.clientWidth, c.clientHeight, devicePixelRatio];
    });
    const buffer = await drawing(page);
    check(size[2] === kViewport.width && size[3] === kViewport.height,
      `canvas fills the page: ${size[2]}x${size[3]} CSS pixels, ${size[0]}x${size[1]} drawn at ratio ${buffer.drawn.toFixed(3)} (device ${size[4]})`);
    checkCapped(buffer);

    // 2. Consent, menu, level 1, a vehicle: by taps.
    check((await scene(page)) === 'Main menu', 'the game opens on "Main menu"');
    const soundBefore = await soundState(page);
    check(soundBefore === 'suspended', `the sound waits for the first touch (AudioContext ${soundBefore})`);
    const consentBefore = await storedText(page, 'PrivacyPolicy');
    check(consentBefore === null, `no consent answer is stored before Agree (${JSON.stringify(consentBefore)})`);
    await tap(page, 'Agree button');
    await page.waitForTimeout(600);
    const sound = await soundState(page);
    check(sound === 'running', `the sound runs after the first touch (AudioContext ${sound})`);
    const consent = await storedText(page, 'PrivacyPolicy');
    check(consent === 'True', `the consent answer is stored (${JSON.stringify(consent)})`);
    await page.waitForTimeout(600);
    await fullscreenByTap(page, 'the main menu');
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
    const consentKept = await storedText(page, 'PrivacyPolicy');
    check(consentKept === 'True', `after a reload the consent answer is kept (${JSON.stringify(consentKept)})`);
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
    // Many touches after the first, the sound is taken away; the pan's touch brings it back.
    await soundAfterInterruption(page, () => drag(cdp, [600, 150], [450, 150]));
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
    await fullscreenByTap(page, 'the in-game menu');
    // Escape is the same key: it closes the menu again.
    await page.keyboard.press('Escape');
    const closed = await until('the menu closed', async () => (await pointOf(page, 'item', 'Resume button')) === null, 5000)
      .catch(() => false);
    check(closed, 'Escape closes the in-game menu');


    // A rotation to portrait: the canvas follows, and the game waits under the turn screen.
    const beforeTurn = await whereTheGameIs(page);
    await page.setViewportSize({ width: kViewport.height, height: kViewport.width });
    await page.waitForTimeout(800);
    const turned = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.clientWidth, c.clientHeight, c.width, c.height, Module.qmDrawingRatio];
    });
    check(turned[0] === kViewport.height && turned[1] === kViewport.width &&
      Math.abs(turned[2] - kViewport.height * turned[4]) < 2,
      `after a rotation the canvas is ${turned[0]}x${turned[1]} CSS pixels, ${turned[2]}x${turned[3]} drawn`);
    await shot(page, 'portrait');
    await portraitHoldsTheGame(page, beforeTurn);

    // The skip button: a house rewarded video (its notifications come from browser timers
    // through the main-thread queue), played out, skips to the next level.
    await page.waitForTimeout(1500);
    await tap(page, 'Skip button');
    await page.waitForTimeout(2500);
    await shot(page, 'rewarded-video');
    const skipped = await until('Level3 after the video', async () => (await scene(page)) === 'Level3', 20000)
      .catch(() => false);
    check(skipped, 'the skip button plays the rewarded video and skips to level 3');

    // Home: the back key in the level opens the menu, its main menu button goes home; there the
    // back key stays on the menu, as the page has no process to quit.
    await page.keyboard.press('Escape');
    await tap(page, 'Main menu button');
    await until('the main menu', async () => (await scene(page)) === 'Main menu');
    await page.waitForTimeout(1200);
    await backStaysOnTheMenu(page, url);
    soundsLoaded(logs, check);

    await lightness(url.split('?')[0], os.tmpdir(), kViewport, kPixelRatio, check);
    await phoneSizes(url, os.tmpdir(), rail);
    await desktopTallWindow(url, os.tmpdir());
    await oneTabOwnsTheStore(url, os.tmpdir());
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
