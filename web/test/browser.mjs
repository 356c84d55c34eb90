// What make web-test and make web-bench share: a bounded local server for a folder, and
// Debian's Chromium started headless the way this machine's closed network needs.

import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// ------------------------------------------------------------------ the server

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// Files of pageDir only: a path that leaves it is refused.
export function serve(dir) {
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

export function findChromium() {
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

// A browser with a fresh profile in profileDir; options are Playwright's context options,
// extraArgs more of Chromium's switches.
export function launchPhone(profileDir, options, extraArgs = []) {
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launchPersistentContext(profileDir, {
    executablePath: findChromium(),
    headless: true,
    // The sandbox stays on for users; Chromium refuses to start with it as root.
    chromiumSandbox: !root,
    args: [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // WebGL without a GPU: Chromium's own software rasteriser.
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
      // Sound only after a touch, click or key, as a phone's browser has it (headless Chromium
      // would otherwise start it at once, and a check of the page's waking could not fail).
      '--autoplay-policy=document-user-activation-required',
      ...extraArgs,
    ],
    ...options,
  });
}
