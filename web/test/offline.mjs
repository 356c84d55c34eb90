// web-test's checks of installing and offline play: the manifest as Chromium reads it and its
// installability verdict; a reload with the network off starts the game with its progress; the
// storage is asked to persist once there is progress; after a rebuild a reload serves the new
// version and only its files are kept (web/sw.js, cmake/web_version.cmake).

import { launchPhone, serve } from './browser.mjs';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// What the page's service worker holds, and the game's files this page load fetched.
async function workerState(page) {
  return page.evaluate(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    const version = document.querySelector('meta[name="quillmarsh-version"]').content;
    const files = performance.getEntriesByType('resource').map((e) => new URL(e.name))
      .filter((u) => /^\/quillmarsh\./.test(u.pathname)).map((u) => u.pathname.slice(1) + u.search);
    return {
      version, files, caches: await caches.keys(),
      controlled: !!navigator.serviceWorker.controller,
      busy: !!(reg && (reg.installing || reg.waiting)),
    };
  });
}

// How long a worker's install may take. Chromium starts it within a second or two on a quiet
// machine, but on one busy with other builds its updates were seen to stall for over a minute.
const kWorkerMs = 90000;

// Until the page's worker keeps exactly the page's own version (earlier ones deleted).
async function keptOnly(t, page, what) {
  return t.until(what, async () => {
    const s = await workerState(page);
    return s.controlled && !s.busy && s.caches.length === 1 && s.caches[0] === `quillmarsh-${s.version}` && s;
  }, kWorkerMs, 200).catch(() => null);
}

// Counts the page's calls of navigator.storage.persist (installed before each page load).
function countPersistCalls() {
  window.qmPersistCalls = 0;
  const storage = navigator.storage;
  const persist = storage.persist.bind(storage);
  storage.persist = () => {
    window.qmPersistCalls += 1;
    return persist();
  };
}

function pngSize(bytes) {
  const b = Buffer.from(bytes);
  return b.length > 24 && b.toString('latin1', 1, 4) === 'PNG' ? [b.readUInt32BE(16), b.readUInt32BE(20)] : null;
}

// The manifest Chromium parsed, its icons as fetched, and Chromium's installability verdict.
async function installable(t, page, cdp) {
  const got = await cdp.send('Page.getAppManifest');
  const m = got.data ? JSON.parse(got.data) : {};
  const colours = /^#[0-9a-f]{6}$/i;
  t.check(got.errors.length === 0 && m.name && m.short_name && ['fullscreen', 'standalone'].includes(m.display) &&
    m.orientation === 'landscape' && colours.test(m.theme_color) && colours.test(m.background_color),
  `the manifest reads: "${m.name}" ("${m.short_name}"), display ${m.display}, ${m.orientation}, ` +
    `colours ${m.theme_color} on ${m.background_color}, ${got.errors.length} error(s)`);
  const icons = [];
  for (const icon of m.icons || []) {
    const bytes = await page.evaluate(async (src) => {
      const answer = await fetch(src);
      return answer.ok ? Array.from(new Uint8Array(await answer.arrayBuffer())) : [];
    }, new URL(icon.src, got.url).href);
    const size = pngSize(bytes);
    icons.push({ ...icon, real: size ? `${size[0]}x${size[1]}` : 'not a PNG' });
  }
  const drawn = (sizes, purpose) => icons.some((i) => i.sizes === sizes && i.real === sizes &&
    i.type === 'image/png' && (i.purpose || 'any').split(' ').includes(purpose));
  t.check(drawn('192x192', 'any') && drawn('512x512', 'any') && drawn('512x512', 'maskable') &&
    icons.every((i) => i.real === i.sizes),
  `the manifest's icons are PNGs of their sizes: ${icons.map((i) => `${i.sizes} ${i.purpose || 'any'} (${i.real})`).join(', ')}`);
  const { installabilityErrors: errors } = await cdp.send('Page.getInstallabilityErrors');
  t.check(errors.length === 0, `Chromium finds the page installable (${errors.length ? errors.map((e) => e.errorId).join(', ') : 'no errors'})`);
}

// The page played so far (level 1 completed), reloaded with the network off: the game starts
// from the worker's cache with its progress, and level 1 opens.
async function offlineWithProgress(t, context, page, url) {
  const kept = await keptOnly(t, page, 'the page\'s files kept by its service worker');
  t.check(kept !== null, `the service worker keeps version ${kept ? kept.version : '?'} of the page`);
  const levels = await t.storedInt(page, 'Levels');
  const stars = await t.storedInt(page, 'Stars1');
  const persistent = await page.evaluate(() => navigator.storage.persisted());
  await context.addInitScript(countPersistCalls);
  await context.setOffline(true);
  try {
    const ms = await t.openPage(page, url).catch((e) => t.check(false, `offline, the game starts: ${e.message.split('\n')[0]}`));
    if (ms === false) {
      return;
    }
    const keptLevels = await t.storedInt(page, 'Levels');
    const keptStars = await t.storedInt(page, 'Stars1');
    t.check(levels >= 1 && keptLevels === levels && keptStars === stars,
      `offline, the game starts in ${ms} ms with "Levels" ${keptLevels} and "Stars1" ${keptStars} (${levels} and ${stars} before)`);
    await page.waitForTimeout(1000);
    await t.tap(page, 'Play button');
    await page.waitForTimeout(1200);
    await t.tap(page, 'Level 1 button');
    await page.waitForTimeout(1200);
    await t.tap(page, 'Vehicle 1 button');
    const played = await t.until('Level1 offline', async () => (await t.scene(page)) === 'Level1', 20000)
      .catch(() => false);
    await page.waitForTimeout(1500);
    await t.shot(page, 'offline-level1');
    t.check(played, 'offline, level 1 opens from the kept files');
    // Progress existed at the start, so the storage was asked to persist: once, or not at all
    // when the browser had already made it persistent.
    const calls = await page.evaluate(() => window.qmPersistCalls);
    t.check(calls === (persistent ? 0 : 1),
      `with progress the page asks once for persistent storage (${calls} call(s); persistent before: ${persistent})`);
  } finally {
    await context.setOffline(false);
  }
}

// A copy of the page on a server of its own (another origin: its own worker and storage),
// rebuilt in place the way make web does: a changed file, then cmake/web_version.cmake.
async function rebuilt(t, pageDir, root, stage, profileRoot) {
  const copy = fs.mkdtempSync(path.join(profileRoot, 'page-copy-'));
  fs.cpSync(pageDir, copy, { recursive: true });
  const server = await serve(copy);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(profileRoot, 'rebuild-'));
  // Drawn at device pixel ratio 1: at the phone's ratio the software WebGL kept Chromium's
  // service worker updates waiting for over a minute on a busy machine here.
  const context = await launchPhone(profile, { ...t.phone, deviceScaleFactor: 1 });
  const stampVersion = () => execFileSync('cmake', [`-DQM_WEB_OUT=${copy}`, `-DQM_WEB_SOURCE=${path.join(root, 'web')}`,
    `-DQM_WEB_DATA_JS=${stage}`, '-P', path.join(root, 'cmake', 'web_version.cmake')], { encoding: 'utf8' });
  try {
    await context.addInitScript(countPersistCalls);
    const page = context.pages()[0] || (await context.newPage());
    await t.openPage(page, url);
    await t.tap(page, 'Agree button');
    await t.until('the consent copied to the browser\'s storage', () => page.evaluate(() => Module.qmSyncs > 0), 10000);
    const calls = await page.evaluate(() => window.qmPersistCalls);
    t.check(calls === 0, `without progress the page does not ask for persistent storage (${calls} call(s))`);
    const first = await keptOnly(t, page, 'the first version kept');
    if (!t.check(first !== null, `a first visit keeps version ${first ? first.version : '?'}`)) {
      return;
    }
    // Chromium's account of the workers: each version's state, "redundant" once it failed.
    const workers = new Map();
    const cdp = await context.newCDPSession(page);
    cdp.on('ServiceWorker.workerVersionUpdated', ({ versions }) => {
      for (const v of versions) {
        workers.set(v.versionId, v.status);
      }
    });
    await cdp.send('ServiceWorker.enable');
    const firstWorker = await t.until('the first worker', () => [...workers].find(([, s]) => s === 'activated'), 5000)
      .then(([id]) => id).catch(() => null);
    const newWorker = (status) => [...workers].some(([id, s]) => id !== firstWorker && s === status);

    // The rebuild: another game script, then the new version written into the page.
    const script = path.join(copy, 'quillmarsh.js');
    fs.appendFileSync(script, '\n// rebuilt\n');
    stampVersion();
    // Half way through a later build (a file changed, the version not yet written) the server's
    // files are not the new version's: the new worker must refuse to keep them.
    const loader = path.join(copy, 'quillmarsh.data.js');
    const stamped = fs.readFileSync(loader);
    fs.appendFileSync(loader, '\n// half built\n');
    await t.openPage(page, url);
    const ended = await t.until('the new worker\'s install to end', () => newWorker('redundant') || newWorker('activated'),
      kWorkerMs, 200).catch(() => false);
    const refused = await workerState(page);
    t.check(ended && !newWorker('activated') && refused.version !== first.version &&
      refused.caches.join() === `quillmarsh-${first.version}`,
    `a build whose files do not match its version is not kept (its worker ${ended ? 'ended' : 'did not end'} as ` +
      `${newWorker('redundant') ? 'redundant' : 'not redundant'}; kept: ${refused.caches.join(', ')})`);
    fs.writeFileSync(loader, stamped);

    // A reload now serves the new version, all its files under its name, and then keeps only it.
    const ms = await t.openPage(page, url);
    const now = await workerState(page);
    // The assets' loader names the version it was built for: it is the new one, not a kept copy.
    const loaded = await page.evaluate(() => Module.qmVersion);
    const game = ['quillmarsh.data.js', 'quillmarsh.js', 'quillmarsh.wasm', 'quillmarsh.data'];
    t.check(now.version !== first.version && loaded === now.version &&
      game.every((f) => now.files.includes(`${f}?v=${now.version}`)) && now.files.every((f) => f.endsWith(`?v=${now.version}`)),
    `after a rebuild a reload starts version ${now.version} in ${ms} ms, its loader of version ${loaded}, ` +
      `with only its files: ${now.files.join(' ')}`);
    const second = await keptOnly(t, page, 'the new version kept, the old one deleted');
    t.check(second !== null && second.version === now.version,
      `the new version replaces the old one in the cache (${second ? second.caches.join(', ') : `not within ${kWorkerMs / 1000} s`})`);

    // With no network at all (offline, and the server gone) the new version starts.
    server.close();
    server.closeAllConnections();
    await context.setOffline(true);
    const offlineMs = await t.openPage(page, url).catch(() => -1);
    const offline = offlineMs >= 0 ? await workerState(page) : { version: 'none' };
    t.check(offline.version === now.version, `offline, the rebuilt page starts version ${offline.version} (${offlineMs} ms)`);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

// t: web-test's helpers (check, shot, until, storedInt, scene, tap, openPage) and phone, its
// context options; page: the main run's page, which has completed level 1.
export async function installAndOffline(t, { context, page, cdp, url, pageDir, root }) {
  const i = process.argv.indexOf('--web-stage');
  const stage = i >= 0 ? process.argv[i + 1] : path.join(root, 'build', 'web-cmake', 'web-stage', 'quillmarsh.data.js');
  await installable(t, page, cdp);
  await offlineWithProgress(t, context, page, url);
  // The main page's game stops drawing meanwhile: with it running, the copy's worker updates
  // waited for over a minute on a busy machine here.
  await page.goto('about:blank');
  await rebuilt(t, pageDir, root, stage, os.tmpdir());
}
