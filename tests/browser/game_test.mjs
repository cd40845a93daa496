// The whole game in headless Chromium at a phone's size (390 x 844, touch): a first visit from
// the splash to the menu with what it transfers, the background download and the
// installability check; then the game's path by tapping: the play scene's collection, a slime
// made in the maker, played and sold, a catalogue slime bought with the sale, a drawing and its
// screenshot (a download), the menu, the level picker, a level unlocked by its videos with a
// decoration, and back; backup (a download) and restore (a damaged file refused, the saved one
// read back exactly); then offline: the page reloads from the service worker's cache and plays
// on with the coins and purchases intact; and the server's compression and validators.
// Usage: node tests/browser/game_test.mjs [dist/web]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/serve_web.mjs';
import { component, frames, kChromiumArgs, state, tap, touch } from './slime_test.mjs';

const kPhone = { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 };
const kFirstVisitBudget = 1.2e6;  // bytes on the wire before the game draws its first frame

const t0 = Date.now();
const step = (what) => { if (process.env.GLOOP_TEST_VERBOSE) console.log(`${((Date.now() - t0) / 1000).toFixed(1)} s: ${what}`); };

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


// One finger circling over a point (CSS pixels) for `ms` of real time.
async function knead(page, cdp, at, ms, radius = 60) {
  await touch(cdp, 'touchStart', [{ id: 3, ...at }]);
  const start = Date.now();
  for (let i = 0; Date.now() - start < ms; ++i) {
    const a = i * 0.45;
    await touch(cdp, 'touchMove', [{ id: 3, x: at.x + radius * Math.cos(a), y: at.y + radius * Math.sin(a) }]);
    await frames(page, 1);
  }
  await touch(cdp, 'touchEnd', []);
  await frames(page, 3);
}

const maker = async (page) => (await state(page)).state.SlimeMaker;

// Kneads the slime being made until the maker's stage moves on from `stage`.
async function kneadThrough(page, cdp, stage) {
  const { width, height } = page.viewportSize();
  const until = Date.now() + 60000;
  while ((await maker(page)).stage === stage) {
    if (Date.now() > until) throw new Error(`the maker stays in ${stage}`);
    await knead(page, cdp, { x: width / 2, y: height * 0.45 }, 1000);
  }
}

// Taps a lock whose rewarded video the page's default host shows, and waits it out.
async function watchVideo(page, cdp, lockPath) {
  await tap(page, cdp, lockPath);
  await waitFor('the video card', () => page.isVisible('#advert'));
  await waitFor('the video to end', async () => !(await page.isVisible('#advert')), 10000);
  await frames(page, 5);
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

    step('The path by tapping');
    const play = (p) => tap(page, cdp, p);
    await play('/Canvas/Buttons/MySlimes');
    await sceneIs(page, 'CreateGameScene');
    let dump = await state(page);
    assert.equal(dump.state.SlimeSelect.screen, 'Select_4', 'the collection opens first');
    assert.equal(dump.store.LastScene, 'CreateGameScene');
    // The maker: a texture, a colour and items, each stage filled by kneading.
    const MAKER = '/Canvas/SelectContainer/MakerContainer/GlobalContainer';
    await play('/Canvas/SelectContainer/Select_4/Scroll/Content/NewSlime');
    await play(`${MAKER}/S1_container/TexturesPage0/Scroll/Grid/Cell0`);
    await kneadThrough(page, cdp, 'S1_ChangeTexture');
    await play(`${MAKER}/ColorPanel/ColorsPage0/Scroll/Grid/Cell3`);
    await kneadThrough(page, cdp, 'S2_ChangeColor');
    await play(`${MAKER}/S3_container/ItemsPage0/Scroll/Grid/Cell1`);
    await kneadThrough(page, cdp, 'S3_AddObjects');
    assert.equal((await maker(page)).stage, 'S4_Finished');
    assert.equal((await state(page)).store.CountUserSlimes, 1, 'the made slime is saved');
    await play('/Canvas/SelectContainer/MakerContainer/BtnPlay');
    await frames(page, 20);
    assert.equal((await state(page)).store.mode, 4, 'the made slime plays');
    await play('/Canvas/GameContainer/BtnBack');
    // Sold for 100 coins.
    const coinsBeforeSale = (await state(page)).store.shopcurrency || 0;
    await play('/Canvas/SelectContainer/Select_4/Scroll/Content/UserSlime_0/SellButton');
    await play('/Canvas/SellWindow/Panel/BtnYes');
    dump = await state(page);
    assert.equal(dump.store.UserSlime_0_IsExist, 0, 'the slime is sold');
    assert.equal(dump.store.shopcurrency - coinsBeforeSale, 100, 'for 100 coins');
    // A catalogue slime bought with them, and played.
    await play('/Canvas/SelectContainer/ModeBar/SlimesTab');
    await play('/Canvas/SelectContainer/Select_1/Scroll/Grid/Cell3/Lock/Overlay');
    assert.equal((await state(page)).store.lockitem_103, 1, 'the honey slime is bought');
    assert.equal((await state(page)).store.shopcurrency, dump.store.shopcurrency - 100);
    await play('/Canvas/SelectContainer/Select_1/Scroll/Grid/Cell3');
    await frames(page, 10);
    assert.equal((await state(page)).state.SlimeSelect.slimeMaterial, 'HoneyDrip (Instance)');
    await play('/Canvas/GameContainer/BtnBack');
    // The drawing mode: a stroke, then its screenshot, offered as a download.
    await play('/Canvas/SelectContainer/ModeBar/DrawTab');
    await play('/Canvas/SelectContainer/SelectContainer_3/BtnJustDraw');
    const { width, height } = page.viewportSize();
    await touch(cdp, 'touchStart', [{ id: 5, x: width * 0.3, y: height * 0.5 }]);
    for (let i = 1; i <= 20; ++i) {
      await touch(cdp, 'touchMove', [{ id: 5, x: width * (0.3 + 0.02 * i), y: height * (0.5 - 0.004 * i) }]);
      await frames(page, 1);
    }
    await touch(cdp, 'touchEnd', []);
    await frames(page, 3);
    const [picture] = await Promise.all([page.waitForEvent('download'), play('/Canvas/GameContainer/Select_3/Tools/BtnCapture')]);
    assert.match(picture.suggestedFilename(), /\.png$/, 'the drawing is saved as a picture');
    await waitFor('the drawing controls to come back', async () => {
      const o = (await state(page)).objects.find((x) => x.path === '/Canvas/GameContainer/Select_3/BtnBack');
      return o && o.components.Button.shown;
    });
    await play('/Canvas/GameContainer/Select_3/BtnBack');
    // Back to the menu: the first paced change shows no advert.
    await play('/Canvas/SelectContainer/BtnHome');
    await sceneIs(page, 'MainMenuScene');
    dump = await state(page);
    assert.equal(dump.store.FullScreenAdsCount, 1);
    assert.equal(dump.state.ExternalInterfaceHandler.requests.filter((r) => r === 'Show_FullScreen_Ads').length, 0);
    // The level picker, level 17 unlocked by its video, a decoration unlocked by another.
    await play('/Canvas/Buttons/Levels');
    await sceneIs(page, 'LevelsScene');
    await play('/Canvas/TypeBar/Tab3');
    await watchVideo(page, cdp, '/Canvas/Scroll/Content/Level17/Lock');
    await play('/Canvas/Scroll/Content/Level17');
    await sceneIs(page, 'DefaultSlimeScene');
    await frames(page, 5);
    await watchVideo(page, cdp, '/Canvas/DownPanel/Deco2/Lock');
    await play('/Canvas/DownPanel/Deco2');
    await frames(page, 10);
    dump = await state(page);
    assert.equal(dump.state.GameManager.level, 17);
    assert.ok(dump.state.GameManager.decorations > 0, 'decorations ride on the level');
    // The second paced change back to the menu shows the full-screen advert.
    await play('/Canvas/DownPanel/Back');
    await sceneIs(page, 'MainMenuScene');
    dump = await state(page);
    assert.equal(dump.store.FullScreenAdsCount, 0);
    assert.equal(dump.state.ExternalInterfaceHandler.requests.filter((r) => r === 'Show_FullScreen_Ads').length, 1);
    const played = dump.store;

    step('Backup');
    await tap(page, cdp, '/Canvas/SettingsButton');
    assert.equal(component(await state(page), '/Canvas/Settings', 'MenuSettings').open, true);
    const [download] = await Promise.all([page.waitForEvent('download'), tap(page, cdp, '/Canvas/Settings/Card/Backup')]);
    assert.equal(download.suggestedFilename(), 'Gloop-backup.json');
    const savedText = fs.readFileSync(await download.path(), 'utf8');
    const saved = JSON.parse(savedText);
    assert.equal(saved.format, 'gloop-store-backup');
    assert.equal(saved.store.ints.shopcurrency, played.shopcurrency, 'the backup holds the coins');

    step('Restore');
    const pick = async (text) => {
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), tap(page, cdp, '/Canvas/Settings/Card/Restore')]);
      await chooser.setFiles({ name: 'Gloop-backup.json', mimeType: 'application/json', buffer: Buffer.from(text) });
    };
    // Damaged (a coin count edited by hand): refused, nothing changes.
    await pick(savedText.replace(`"shopcurrency": ${played.shopcurrency}`, '"shopcurrency": 999999'));
    const refused = await waitFor('the refusal', async () => {
      const m = component(await state(page), '/Canvas/Settings', 'MenuSettings');
      return m.lastRestore === 'damaged' && m;
    });
    assert.match(refused.lastMessage, /Nothing was changed/);
    assert.deepEqual((await state(page)).store, played);
    // Another player's coins, restored: the game reloads through the loading screen.
    await pick(backupOf({ shopcurrency: 321, CountUserSlimes: 1, UserSlime_0_IsExist: 1 }));
    await sceneIs(page, 'LoadingScene');
    await sceneIs(page, 'MainMenuScene');
    assert.equal((await state(page)).store.shopcurrency, 321);
    assert.equal((await state(page)).store.lockitem_103, undefined, 'the restored store is exactly the file');
    // The saved backup read back: the store is again exactly what was saved.
    await tap(page, cdp, '/Canvas/SettingsButton');
    await pick(savedText);
    await sceneIs(page, 'LoadingScene');
    await sceneIs(page, 'MainMenuScene');
    assert.deepEqual((await state(page)).store, played, 'the round trip is exact');
    const coins = played;

    step('Offline');
    // Offline: the page and everything it needs come from the service worker's cache.
    await context.setOffline(true);
    const offlineBefore = transferred;
    await page.reload();
    await page.evaluate(() => window.gloop.ready);
    await sceneIs(page, 'MainMenuScene');
    const store = (await state(page)).store;
    assert.equal(store.shopcurrency, coins.shopcurrency, 'the coins are still there offline');
    assert.equal(store.lockitem_103, 1, 'and the bought slime');
    assert.equal(store.CountUserSlimes, coins.CountUserSlimes, 'and the collection');
    step('Playing on offline');
    // Into the play scene and its catalogue, every file from the cache.
    await tap(page, cdp, '/Canvas/Buttons/MySlimes');
    await sceneIs(page, 'CreateGameScene');
    await tap(page, cdp, '/Canvas/SelectContainer/ModeBar/SlimesTab');
    await tap(page, cdp, '/Canvas/SelectContainer/Select_1/Scroll/Grid/Cell3');
    await frames(page, 10);
    assert.equal((await state(page)).state.SlimeSelect.slimeMaterial, 'HoneyDrip (Instance)', 'the bought slime plays offline');
    assert.deepEqual((await state(page)).log.warnings, [], 'no file was missing offline');
    assert.equal(transferred, offlineBefore, 'nothing came over the network');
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
