// The ShopLab scene in headless Chromium with touch, through the page's default host:
// coins buy a lock and both survive a reload (localStorage); the in-page rewarded video
// opens the simple lock when watched to the end and leaves it locked when closed early;
// kneading the slime pulses navigator.vibrate, at most once per 120 ms, until "haptics" is
// switched off; nothing goes over the network but the page's own files.
// Usage: node tests/browser/shop_test.mjs [dist/web]
import assert from 'node:assert/strict';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/serve_web.mjs';
import { component, frames, kChromiumArgs, kMobile, state, tap, touch } from './slime_test.mjs';

async function waitFor(page, what, check, ms = 6000) {
  const until = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await frames(page, 5);
  }
}

const wallet = async (page) => (await state(page)).state.RewardedVideoController;
const lock = async (page, cell) => component(await state(page), `/Canvas/Shop/${cell}`, 'CustomCurrencyLI');

async function main() {
  const root = path.resolve(process.argv[2] || 'dist/web');
  const server = await serve(root, { port: 0 });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: kChromiumArgs });
  try {
    const context = await browser.newContext(kMobile);
    // A vibration motor the test can read: every pulse with its time.
    await context.addInitScript(() => {
      window.__pulses = [];
      Object.defineProperty(Navigator.prototype, 'vibrate', {
        configurable: true,
        value: (ms) => { window.__pulses.push([performance.now(), ms]); return true; },
      });
    });
    const page = await context.newPage();
    const problems = [], foreign = [];
    page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('request', (r) => { if (!r.url().startsWith(origin + '/')) foreign.push(r.url()); });
    const open = async () => {
      await page.evaluate(() => window.gloop.ready);
      await frames(page, 10);
    };
    await page.goto(`${origin}/index.html?scene=ShopLab`);
    await open();
    const cdp = await context.newCDPSession(page);

    // Buy the 50-coin lock with coins from the +30 button.
    assert.equal((await wallet(page)).currency, 0, 'a fresh page starts with no coins');
    await tap(page, cdp, '/Canvas/AddCoins');
    await tap(page, cdp, '/Canvas/AddCoins');
    assert.equal((await wallet(page)).currency, 60);
    await tap(page, cdp, '/Canvas/Shop/Cell100/Overlay');
    assert.equal((await wallet(page)).noMoneyShown, true, '100 coins are too many');
    await tap(page, cdp, '/Canvas/Shop/Cell50/Overlay');
    assert.equal((await lock(page, 'Cell50')).available, true, 'the 50-coin lock is bought');
    assert.equal((await wallet(page)).currency, 10);

    // A reload (a restart of the page) keeps the balance and the open lock.
    await page.reload();
    await open();
    assert.equal((await wallet(page)).currency, 10, 'the balance survives the reload');
    assert.equal((await lock(page, 'Cell50')).available, true, 'the bought lock is still open');
    assert.equal((await lock(page, 'Cell100')).available, false);
    assert.equal((await state(page)).store.lockitem_1, 1);

    // The rewarded video, closed early: the simple lock stays locked. The card runs for a
    // minute here, so that a slow machine's taps still close it early.
    await page.evaluate(() => { window.gloopHost.videoSeconds = 60; });
    await tap(page, cdp, '/Canvas/Shop/CellVideo/Overlay');
    assert.equal(await page.isVisible('#advert'), true, 'the default host shows its card');
    assert.equal(await page.textContent('#advert-title'), 'Thanks for playing');
    const count = Number(await page.textContent('#advert-count'));
    assert.ok(count >= 50 && count <= 60, `the countdown runs from the card's length (${count})`);
    await page.tap('#advert-close');
    assert.equal(await page.isVisible('#advert'), false);
    await frames(page, 5);
    assert.equal((await lock(page, 'CellVideo')).available, false, 'closing early earns nothing');

    // Watched to the end: the default three seconds count down and the lock opens.
    await page.evaluate(() => { window.gloopHost.videoSeconds = 3; });
    await tap(page, cdp, '/Canvas/Shop/CellVideo/Overlay');
    const seen = new Set();
    await waitFor(page, 'the video to end', async () => {
      seen.add(await page.textContent('#advert-count'));
      return !(await page.isVisible('#advert'));
    });
    assert.ok([...seen].some((c) => Number(c) < 3), `the countdown is visible (${[...seen].join(', ')})`);
    await waitFor(page, 'the simple lock to open', async () => (await lock(page, 'CellVideo')).available);
    assert.equal((await state(page)).store.lockitem_3, 1);
    assert.equal((await wallet(page)).currency, 10, 'the advert cost no coins');
    const counts = await page.evaluate(() => window.gloopHost.counts);
    assert.equal(counts.calls.showVideoAds, 2, 'the host counted both videos itself');

    // Kneading pulses the vibration, spaced by at least 120 ms; "haptics" off stops it.
    const knead = async (ms) => {
      const { width, height } = page.viewportSize();
      const cx = width / 2, cy = height * 0.46;
      await touch(cdp, 'touchStart', [{ id: 4, x: cx, y: cy }]);
      const start = Date.now();
      // Big steps a frame: software rendering runs the page at a few frames a second, and
      // the slime's speed is measured per second, so small steps would read as a slow knead.
      for (let i = 0; Date.now() - start < ms; ++i) {
        const a = i * 1.1;
        await touch(cdp, 'touchMove', [{ id: 4, x: cx + 80 * Math.cos(a), y: cy + 80 * Math.sin(a) }]);
        await frames(page, 1);
      }
      await touch(cdp, 'touchEnd', []);
      await frames(page, 3);
    };
    await knead(1500);
    const pulses = await page.evaluate(() => window.__pulses);
    assert.ok(pulses.length >= 3, `a fast knead vibrates (${pulses.length} pulses)`);
    for (let i = 1; i < pulses.length; ++i)
      assert.ok(pulses[i][0] - pulses[i - 1][0] >= 115, `pulses ${i - 1} and ${i} are ${pulses[i][0] - pulses[i - 1][0]} ms apart`);
    assert.ok(pulses.every(([, ms]) => ms >= 8 && ms <= 25), 'the pulses are short');
    const sound = (await state(page)).state.SoundPlayer;
    assert.equal(sound.loopPlaying, false, 'the squelch stops with the finger');

    await tap(page, cdp, '/Canvas/HapticsToggle/Icon');
    assert.equal((await state(page)).store.haptics, 0);
    await page.evaluate(() => { window.__pulses = []; });
    await knead(800);
    assert.equal((await page.evaluate(() => window.__pulses)).length, 0, 'no vibration with "haptics" off');

    const log = (await state(page)).log;
    assert.deepEqual(log.errors, [], 'the engine logged no errors');
    assert.deepEqual(log.warnings, [], 'nor warnings');
    assert.deepEqual(problems, [], 'the browser logged no errors');
    assert.deepEqual(foreign, [], 'nothing was fetched from anywhere else');
    console.log(`shop browser test passed: bought, reloaded, video closed early then watched; ${pulses.length} pulses`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(`shop browser test failed: ${e.message}`);
  process.exit(1);
});
