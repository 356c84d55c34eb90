// The page's level links: #level=CODE opens the level at the start, a changed address opens
// another, and a bad code is refused with a note while the game stays where it was.
// Run: QM_NODE_SCRIPT=level-link.mjs scripts/web/web-test CODE [build/web]

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchPhone, serve } from './browser.mjs';

const [code, pageDir = 'build/web'] = process.argv.slice(2);
const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/index.html`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-link-'));
const context = await launchPhone(profile, { viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true });
const scene = (page) => page.evaluate(() => (window.Module && Module._qm_scene ? Module.UTF8ToString(Module._qm_scene()) : ''));
async function until(what, test, ms = 30000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const v = await test().catch(() => null);
    if (v) return v;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}
let failed = 0;
const check = (ok, what) => { console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`); failed += ok ? 0 : 1; };
try {
  const page = context.pages()[0] || (await context.newPage());
  await page.goto(`${url}#level=${code}`, { waitUntil: 'load' });
  await until('the shared level', async () => (await scene(page)) === 'Shared level');
  check(true, 'the link opened the level ("Shared level")');
  await page.evaluate(() => { location.hash = '#level=broken'; });
  await until('the note', () => page.evaluate(() => document.getElementById('level-code-refused')?.textContent));
  const note = await page.evaluate(() => document.getElementById('level-code-refused').textContent);
  check(note.includes('level code'), `a bad code is refused with a note: "${note}"`);
  check((await scene(page)) === 'Shared level', 'and the level stays');
} finally {
  await context.close();
  server.close();
}
process.exit(failed ? 1 : 0);
