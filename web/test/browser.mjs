// What make web-test and make web-bench share: a bounded local server for a folder, and
// Debian's Chromium started headless the way this machine's closed network needs.

import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// ------------------------------------------------------------------ the server

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// As a static host serves them: compressed (brotli, else gzip) when the browser accepts it,
// except what is compressed already; with an ETag and "no-cache", so a repeat visit asks once
// per file and gets a 304 when the file is unchanged. Quality 9 for both, what a host
// compressing on the fly gets (a host that stores brotli at 11 serves a tenth less).
const kStored = new Set(['.png']);
const kQuality = 9;

function encodings(accept) {
  const offered = new Set();
  for (const part of (accept || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!params.some((p) => /^\s*q=0(\.0*)?\s*$/.test(p))) {
      offered.add(name.trim());
    }
  }
  return ['br', 'gzip'].find((e) => offered.has(e)) || null;
}

// One compressed copy per file, encoding and version of the file.
const variants = new Map();
function variant(file, data, stat, encoding) {
  const key = `${file}\n${encoding}`;
  const known = variants.get(key);
  if (known && known.mtimeMs === stat.mtimeMs && known.size === stat.size) {
    return known;
  }
  let body = data;
  if (encoding === 'br') {
    body = zlib.brotliCompressSync(data, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: kQuality,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    } });
  } else if (encoding === 'gzip') {
    body = zlib.gzipSync(data, { level: kQuality });
  }
  const hash = createHash('sha1').update(data).digest('base64url').slice(0, 20);
  const made = { mtimeMs: stat.mtimeMs, size: stat.size, body,
    etag: `"${hash}${encoding ? '-' + encoding : ''}"` };
  variants.set(key, made);
  return made;
}

// Files of pageDir only: a path that leaves it is refused. Every file is compressed once
// before the server answers, so no request waits for it.
export function serve(pageDir) {
  const dir = path.resolve(pageDir);
  for (const f of fs.readdirSync(dir)) {
    const file = path.join(dir, f);
    const stat = fs.statSync(file);
    if (stat.isFile() && !kStored.has(path.extname(file))) {
      const data = fs.readFileSync(file);
      variant(file, data, stat, 'br');
      variant(file, data, stat, 'gzip');
    }
  }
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
    fs.stat(file, (statErr, stat) => {
      fs.readFile(file, (err, data) => {
        if (statErr || err) {
          res.writeHead(404).end();
          return;
        }
        const encoding = kStored.has(path.extname(file)) ? null
          : encodings(req.headers['accept-encoding']);
        const served = variant(file, data, stat, encoding);
        const headers = {
          'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
          'Cache-Control': 'no-cache',
          ETag: served.etag,
          Vary: 'Accept-Encoding',
        };
        if (req.headers['if-none-match'] === served.etag) {
          res.writeHead(304, headers).end();
          return;
        }
        if (encoding) {
          headers['Content-Encoding'] = encoding;
        }
        headers['Content-Length'] = served.body.length;
        res.writeHead(200, headers);
        res.end(served.body);
      });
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
