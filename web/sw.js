// The page's service worker: keeps one build's files so the game starts without a network.
// The build (cmake/web_version.cmake) writes its version and its files' SHA-256 in here, so a
// new build is a new worker. Every file the page fetches names its version (?v=...), and each
// version's files live in a cache of their own: one cache never answers for another version.
'use strict';

const kVersion = '@QM_WEB_VERSION@';
const kFiles = @QM_WEB_FILES@;  // page file -> SHA-256 of its bytes, as this build wrote them
const kCache = 'quillmarsh-' + kVersion;
// A navigation waits this long for the network before the kept page starts instead.
const kNetworkWaitMs = 4000;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// All of this build's files, or none: a file whose bytes are not this build's (the server is in
// the middle of a rebuild, or a proxy kept an old copy) fails the install, and the worker
// before stays in charge until a later visit tries again.
async function keepFiles() {
  const cache = await caches.open(kCache);
  try {
    for (const [name, sha] of Object.entries(kFiles)) {
      const answer = await fetch(`${name}?v=${kVersion}`, { cache: 'no-cache' });
      if (!answer.ok) {
        throw new Error(`${name}: the server answered ${answer.status}`);
      }
      const bytes = await answer.arrayBuffer();
      const got = hex(await crypto.subtle.digest('SHA-256', bytes));
      if (got !== sha) {
        throw new Error(`${name}: not the file of build ${kVersion}`);
      }
      await cache.put(name, new Response(bytes, {
        headers: { 'Content-Type': answer.headers.get('Content-Type') || 'application/octet-stream' },
      }));
    }
  } catch (e) {
    await caches.delete(kCache);
    throw e;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepFiles().then(() => self.skipWaiting()));
});

// The new build takes over at once and the caches of earlier builds go.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('quillmarsh-') && name !== kCache) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

// The page file a request asks for ('index.html' for the folder itself), or null.
function pageFile(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
    return null;
  }
  return url.pathname.slice(scope.pathname.length) || 'index.html';
}

async function kept(version, name) {
  if (!(await caches.has('quillmarsh-' + version))) {
    return undefined;
  }
  return (await caches.open('quillmarsh-' + version)).match(name);
}

// The page itself comes from the network while there is one, so a reload after a rebuild gets
// the new page and with it the new version's files; offline (or on a line that does not answer
// within kNetworkWaitMs) the kept page of this build starts.
async function openPage(request) {
  const network = fetch(request);
  network.catch(() => {});  // answered below, or too late to matter
  const fallback = new Promise((resolve) => setTimeout(resolve, kNetworkWaitMs));
  try {
    const first = await Promise.race([network, fallback]);
    if (first) {
      return first;
    }
  } catch {
    // offline: the kept page below
  }
  const page = await kept(kVersion, 'index.html');
  return page || network;
}

// A file of version v (or, without one, of this build: the manifest and icons, which the
// browser asks for by their plain names) from that version's cache when it is kept, else from
// the network, which a page of a version not kept here came from.
async function file(request, name, v) {
  return (await kept(v || kVersion, name)) || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') {
    return;
  }
  const url = new URL(request.url);
  const name = pageFile(url);
  if (name === null || !(name in kFiles)) {
    return;
  }
  if (request.mode === 'navigate') {
    event.respondWith(openPage(request));
  } else {
    event.respondWith(file(request, name, url.searchParams.get('v')));
  }
});
