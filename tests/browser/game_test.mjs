// The whole game in headless Chromium at a phone's size (390 x 844, touch): a first visit from
// the splash to the menu with what it transfers, the background download, the installability
// check, backup (a download) and restore (a picked file, and a damaged one refused), then
// offline: the page reloads from the service worker's cache and plays on with the restored
// coins; and the server's compression and validators.
// Usage: node tests/browser/game_test.mjs [dist/web]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/serve_web.mjs';
import { frames, kChromiumArgs, touch } from './slime_test.mjs';

const kPhone = { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 };
const kFirstVisitBudget = 1.2e6;  // bytes on the wire before the game draws its first frame

const t0 = Date.now();
const step = (what) => { if (process.env.GLOOP_TEST_VERBOSE) console.log(`${((Date.now() - t0) / 1000).toFixed(1)} s: ${what}`); };
const state = (page) => page.evaluate(() => window.gloop.state());

function component(dump, objectPath, type) {
  const o = dump.objects.find((x) => x.path === objectPath);
  assert.ok(o, `the scene has ${objectPath}`);
  return o.components[type];
}

async function centreOf(page, objectPath) {
  const dump = await state(page);
  const rect = component(dump, objectPath, 'UiRect').screenRect;
  const { height, dpr } = await page.evaluate(() => ({
    height: document.getElementById('canvas').height,
    dpr: document.getElementById('canvas').height / document.getElementById('canvas').clientHeight,
  }));
  return { x: (rect[0] + rect[2] / 2) / dpr, y: (height - (rect[1] + rect[3] / 2)) / dpr };
}

async function tap(page, cdp, objectPath) {
  const at = await centreOf(page, objectPath);
  await touch(cdp, 'touchStart', [{ id: 1, ...at }]);
  await frames(page, 2);
  await touch(cdp, 'touchEnd', []);
  await frames(page, 3);
}

async function waitFor(what, check, ms = 20000) {
  const until = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const sceneIs = (page, name) => waitFor(`scene ${name}`, async () => (await state(page)).scene === name);

// CRC-32 of the backup's store text, as the game computes it.
function crc32(text) {
  let crc = 0xFFFFFFFF;
  for (const byte of Buffer.from(text, 'utf8')) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320 ^ (crc >>> 1) : crc >>> 1;
  }
  return ((crc ^ 0xFFFFFFFF) >>> 0).toString(16).padStart(8, '0');
}

function backupOf(ints, strings = {}) {
  const sorted = (o) => Object.fromEntries(Object.keys(o).sort().map((k) => [k, o[k]]));
  const store = { floats: {}, ints: sorted(ints), strings: sorted(strings) };
  const entries = Object.keys(ints).length + Object.keys(strings).length;
  return JSON.stringify({ format: 'gloop-store-backup', version: 1, entries, checksum: crc32(JSON.stringify(store)), store });
}

function get(origin, file, headers) {
  return new Promise((resolve, reject) => {
    http.get(`${origin}/${file}`, { headers }, (res) => {
      let size = 0;
      res.on('data', (c) => { size += c.length; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, size }));
    }).on('error', reject);
  });
}

async function checkServer(origin, root) {
  const raw = fs.statSync(path.join(root, 'gloop.wasm')).size;
  const gz = await get(origin, 'gloop.wasm', { 'accept-encoding': 'gzip' });
  assert.equal(gz.headers['content-encoding'], 'gzip');
  assert.ok(gz.size < raw * 0.6, `the program shrinks (${gz.size} of ${raw})`);
  const br = await get(origin, 'gloop.wasm', { 'accept-encoding': 'br, gzip' });
  assert.equal(br.headers['content-encoding'], 'br');
  assert.ok(br.size < gz.size);
  assert.notEqual(br.headers.etag, gz.headers.etag, 'each encoding has its own validator');
  const again = await get(origin, 'gloop.wasm', { 'accept-encoding': 'gzip', 'if-none-match': gz.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.size, 0);
  const png = await get(origin, 'icons/icon-192.png', { 'accept-encoding': 'gzip' });
  assert.equal(png.headers['content-encoding'], undefined, 'pictures go as they are');
  return { raw, gz: gz.size, br: br.size };
}

async function main() {
  const root = path.resolve(process.argv[2] || 'dist/web');
  const server = await serve(root, { port: 0 });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const wire = await checkServer(origin, root);
  // A profile of its own, not an incognito context: browsers install apps only from a profile.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gloop-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: kChromiumArgs, ...kPhone, acceptDownloads: true,
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const problems = [];
    page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    // Bytes on the wire: every finished request of the page and of its service worker.
    let transferred = 0;
    const sizes = [];
    context.on('requestfinished', async (r) => {
      const s = await r.sizes().catch(() => null);
      if (!s) return;
      const fromCache = (await r.response())?.fromServiceWorker();
      if (fromCache) return;
      const n = s.responseBodySize + s.responseHeadersSize;
      transferred += n;
      sizes.push([r.url().replace(origin, ''), n]);
    });

    step('First visit');
    // First visit: the splash, the menu one second later.
    await page.goto(`${origin}/`);
    await page.evaluate(() => window.gloop.ready);
    const firstFrame = transferred;
    const firstFiles = sizes.length;
    if (process.env.GLOOP_TEST_VERBOSE) for (const [url, n] of sizes) console.log(`  ${n}\t${url}`);
    assert.equal((await state(page)).scene, 'SplashScene', 'the game starts at the splash');
    assert.ok(firstFrame < kFirstVisitBudget, `the first visit transfers ${firstFrame} bytes before the game draws`);
    await sceneIs(page, 'MainMenuScene');
    const cdp = await context.newCDPSession(page);

    step('The rest downloads');
    // The rest downloads in the background while the menu runs.
    const downloaded = await waitFor('the background download', async () => {
      const a = await page.evaluate(() => window.gloop.assets());
      return a.done && a;
    }, 120000);
    assert.ok(downloaded.expected > 1e6, 'the game beyond the menu came in the background');
    await page.evaluate(() => navigator.serviceWorker.ready);
    await waitFor('the service worker to control the page', () => page.evaluate(() => !!navigator.serviceWorker.controller));
    const installability = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installability.installabilityErrors, [], 'the browser would install it');
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, [], 'the manifest parses cleanly');
    const total = transferred;

    step('Backup');
    // Backup: a small JSON download of the whole store.
    await tap(page, cdp, '/Canvas/SettingsButton');
    assert.equal(component(await state(page), '/Canvas/Settings', 'MenuSettings').open, true);
    const [download] = await Promise.all([page.waitForEvent('download'), tap(page, cdp, '/Canvas/Settings/Card/Backup')]);
    assert.equal(download.suggestedFilename(), 'Gloop-backup.json');
    const saved = JSON.parse(fs.readFileSync(await download.path(), 'utf8'));
    assert.equal(saved.format, 'gloop-store-backup');
    assert.ok(saved.store.ints.FullScreenAdsCount === undefined || Number.isInteger(saved.store.ints.FullScreenAdsCount));

    step('Restore a damaged');
    // Restore a damaged file: refused, the store as it was.
    const before = (await state(page)).store;
    const pick = async (text) => {
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), tap(page, cdp, '/Canvas/Settings/Card/Restore')]);
      await chooser.setFiles({ name: 'Gloop-backup.json', mimeType: 'application/json', buffer: Buffer.from(text) });
    };
    await pick(backupOf({ shopcurrency: 321 }).replace('321', '999'));
    const refused = await waitFor('the refusal', async () => {
      const s = component(await state(page), '/Canvas/Settings', 'MenuSettings');
      return s.lastRestore === 'damaged' && s;
    });
    assert.match(refused.lastMessage, /Nothing was changed/);
    assert.deepEqual((await state(page)).store, before);

    step('A sound backup');
    // A sound backup: restored, and the game reloads through the loading screen.
    const coins = { shopcurrency: 321, CountUserSlimes: 1, UserSlime_0_IsExist: 1, UserSlime_0_Texture: 2 };
    await pick(backupOf(coins, { LastScene: 'CreateGameScene' }));
    await sceneIs(page, 'LoadingScene');
    await sceneIs(page, 'MainMenuScene');
    let store = (await state(page)).store;
    for (const [k, v] of Object.entries(coins)) assert.equal(store[k], v, `${k} restored`);

    step('Offline');
    // Offline: the page and everything it needs come from the service worker's cache.
    await context.setOffline(true);
    const offlineBefore = transferred;
    await page.reload();
    await page.evaluate(() => window.gloop.ready);
    await sceneIs(page, 'MainMenuScene');
    store = (await state(page)).store;
    assert.equal(store.shopcurrency, 321, 'the coins are still there offline');
    assert.equal(store.CountUserSlimes, 1, 'and the collection');
    assert.equal(transferred, offlineBefore, 'nothing came over the network');
    step('A scene beyond');
    // A scene beyond the first pack opens offline too: every file is in the cache.
    await page.goto(`${origin}/index.html?scene=ShopLab`);
    await page.evaluate(() => window.gloop.ready);
    assert.equal((await state(page)).scene, 'ShopLab');
    assert.deepEqual((await state(page)).log.warnings, [], 'no file was missing offline');
    await context.setOffline(false);

    step('Online again');
    // Online again, a reload costs almost nothing: the worker answers from its cache.
    const reloadBefore = transferred;
    await page.goto(`${origin}/`);
    await page.evaluate(() => window.gloop.ready);
    await frames(page, 5);
    const reload = transferred - reloadBefore;
    assert.ok(reload < 20000, `a reload transfers ${reload} bytes`);

    const log = (await state(page)).log;
    assert.deepEqual(log.errors, [], 'the engine logged no errors');
    assert.deepEqual(problems, [], 'the browser logged no errors');
    console.log(`game browser test passed: first frame after ${firstFrame} bytes (${firstFiles} files), whole game ` +
                `${total} bytes, reload ${reload} bytes; gloop.wasm ${wire.raw} raw, ${wire.gz} gzip, ${wire.br} brotli`);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`game browser test failed: ${e.stack || e.message}`);
  process.exit(1);
});
