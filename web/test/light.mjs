// How heavy the page is for a phone on a 4G line: the bytes a first visit transfers (as the
// network carried them, compressed as the server sends them), its first frame, and the first
// frame of a repeat visit that has the browser's cache, all on an emulated line of 9 Mbit/s
// down and 85 ms latency. make web-test runs it (web-test.mjs).

import { launchPhone } from './browser.mjs';
import fs from 'node:fs';
import path from 'node:path';

export const kFirstVisitBytes = 3_000_000;
export const kFirstVisitFrameMs = 4000;
export const kRepeatVisitFrameMs = 1500;
const kLine = {
  offline: false,
  latency: 85,
  downloadThroughput: 9_000_000 / 8,
  uploadThroughput: 1_500_000 / 8,
};
// What the page still fetches just after its first frame counts towards the visit too.
const kSettleMs = 1500;

const mb = (bytes) => (bytes / 1e6).toFixed(2);

// One visit of url in the page: the first frame (ms from the navigation's start) and what came
// over the network, by file.
async function visit(page, cdp, url) {
  const files = new Map();
  const requests = new Map();
  const sent = (e) => requests.set(e.requestId, new URL(e.request.url).pathname.split('/').pop());
  const received = (e) => {
    const file = requests.get(e.requestId);
    if (file !== undefined) {
      files.set(e.requestId, { file, status: e.response.status,
        encoding: (e.response.headers['Content-Encoding'] || e.response.headers['content-encoding'] || ''),
        bytes: 0 });
    }
  };
  const finished = (e) => {
    const f = files.get(e.requestId);
    if (f) {
      f.bytes = e.encodedDataLength;
    }
  };
  cdp.on('Network.requestWillBeSent', sent);
  cdp.on('Network.responseReceived', received);
  cdp.on('Network.loadingFinished', finished);
  try {
    await page.goto(url, { waitUntil: 'commit' });
    const frameMs = await page.waitForFunction(() => window.qmFirstFrameAt, null,
      { timeout: 30000, polling: 50 }).then((h) => h.jsonValue()).catch(() => null);
    await page.waitForTimeout(kSettleMs);
    const list = [...files.values()];
    return { frameMs: frameMs === null ? null : Math.round(frameMs), files: list,
      bytes: list.reduce((sum, f) => sum + f.bytes, 0) };
  } finally {
    cdp.off('Network.requestWillBeSent', sent);
    cdp.off('Network.responseReceived', received);
    cdp.off('Network.loadingFinished', finished);
  }
}

function byFile(v) {
  return v.files.filter((f) => f.bytes > 0).sort((a, b) => b.bytes - a.bytes)
    .map((f) => `${f.file || '/'} ${(f.bytes / 1000).toFixed(1)} kB${f.encoding ? ' ' + f.encoding : ''}`)
    .join(', ');
}

// check(ok, what) is web-test's: it prints the line and counts a failure.
export async function lightness(url, profileRoot, viewport, pixelRatio, check) {
  const profile = fs.mkdtempSync(path.join(profileRoot, 'light-'));
  const context = await launchPhone(profile, {
    viewport, deviceScaleFactor: pixelRatio, isMobile: true, hasTouch: true,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', kLine);

    const first = await visit(page, cdp, url);
    check(first.bytes <= kFirstVisitBytes,
      `first visit transfers ${mb(first.bytes)} MB (at most ${mb(kFirstVisitBytes)}): ${byFile(first)}`);
    check(first.frameMs !== null && first.frameMs <= kFirstVisitFrameMs,
      `first visit on a 4G line (9 Mbit/s, 85 ms): first frame after ${first.frameMs} ms (at most ${kFirstVisitFrameMs})`);

    await page.goto('about:blank');
    const again = await visit(page, cdp, url);
    check(again.frameMs !== null && again.frameMs <= kRepeatVisitFrameMs,
      `repeat visit on a 4G line: first frame after ${again.frameMs} ms (at most ${kRepeatVisitFrameMs}), ${mb(again.bytes)} MB transferred: ${byFile(again)}`);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The page's sounds are Ogg Vorbis where the desktop's are WAV: every clip a run played was
// found and read (the game logs a clip it cannot have, "audio: Sounds/x.ogg: ...").
export function soundsLoaded(logs, check) {
  const failed = logs.filter((l) => /\baudio: .*Sounds\//.test(l));
  check(failed.length === 0, failed.length ? `a sound did not load: ${failed[0]}`
    : 'every sound the run played loaded');
}
