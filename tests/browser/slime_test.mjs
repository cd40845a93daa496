// The web build in headless Chromium with touch: two fingers drag across the slime at once;
// the page's state shows the mesh deform and spring back, ten fingers hold it at once, four
// parked off it do not keep a fifth from it, nothing is logged as an error, and a screenshot
// shows the slime.
// Usage: node tests/browser/slime_test.mjs [dist/web]
import assert from 'node:assert/strict';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/serve_web.mjs';
import { decodePng, slimeCoverage } from './png.mjs';

export const kChromiumArgs = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
                              '--autoplay-policy=no-user-gesture-required', '--no-sandbox'];
export const kMobile = { hasTouch: true, isMobile: true, viewport: { width: 360, height: 640 }, deviceScaleFactor: 2 };

/** Serves `root`, opens the page on `scene` and waits for its first drawn frame. `store`
 *  (the store's JSON text) is in localStorage before the page starts. */
export async function openGloop(root, scene, { context = kMobile, store } = {}) {
  const server = await serve(root, { port: 0 });
  const url = `http://127.0.0.1:${server.address().port}/index.html?scene=${scene}`;
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: kChromiumArgs });
  const page = await (await browser.newContext(context)).newPage();
  if (store) await page.addInitScript((text) => window.localStorage.setItem('gloop.store', text), store);
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  const started = Date.now();
  await page.goto(url);
  await page.evaluate(() => window.gloop.ready);
  const close = async () => { await browser.close(); server.close(); };
  return { page, problems, close, loadMs: Date.now() - started };
}

/** Waits until the page has drawn `n` more frames. */
export async function frames(page, n) {
  await page.evaluate((count) => new Promise((done) => {
    const target = window.gloop.framesDrawn() + count;
    const poll = () => (window.gloop.framesDrawn() >= target ? done() : requestAnimationFrame(poll));
    poll();
  }), n);
}

/** Sends one touch event with every finger in `points` ([{id, x, y}] in CSS pixels). */
export async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p) => ({ id: p.id, x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

/** The engine's dump of the page's scene. */
export const state = (page) => page.evaluate(() => window.gloop.state());

/** One component's dump fields of the object at objectPath. */
export function component(dump, objectPath, type) {
  const o = dump.objects.find((x) => x.path === objectPath);
  assert.ok(o, `the scene has ${objectPath}`);
  return o.components[type];
}

/** CSS position of a widget's centre, from its screen rectangle in the dump. */
export async function centreOf(page, objectPath) {
  const dump = await state(page);
  const rect = component(dump, objectPath, 'UiRect').screenRect;
  const { height, dpr } = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { height: c.height, dpr: c.height / c.clientHeight };
  });
  return { x: (rect[0] + rect[2] / 2) / dpr, y: (height - (rect[1] + rect[3] / 2)) / dpr };
}

/** A finger's tap on a widget's centre, with the frames the button needs to answer. */
export async function tap(page, cdp, objectPath) {
  const at = await centreOf(page, objectPath);
  await touch(cdp, 'touchStart', [{ id: 1, ...at }]);
  await frames(page, 2);
  await touch(cdp, 'touchEnd', []);
  await frames(page, 3);
}

const deformer = (page) => page.evaluate(() => window.gloop.state().state.MeshDeformer);

async function main() {
  const root = path.resolve(process.argv[2] || 'dist/web');
  const { page, problems, close } = await openGloop(root, 'Sandbox');
  try {
    const cdp = await page.context().newCDPSession(page);
    const { width, height } = page.viewportSize();
    await frames(page, 10);
    // At rest the surface still ripples a little (idle effects, measured frame times), so
    // "at rest" is well below the stretch the fingers make.
    const kRest = 0.1;
    const before = await deformer(page);
    assert.ok(before && before.vertexCount > 0, 'the sandbox has a deformable slime');
    assert.ok(before.maxOffset < kRest, `the slime starts at rest (max offset ${before.maxOffset})`);

    // Two fingers on the slime, moving apart diagonally over 24 frames.
    const cx = width / 2, cy = height / 2;
    const at = (t) => [{ id: 1, x: cx - 30 - 50 * t, y: cy - 20 - 60 * t }, { id: 2, x: cx + 30 + 50 * t, y: cy + 20 + 60 * t }];
    await touch(cdp, 'touchStart', at(0));
    await frames(page, 2);
    for (let i = 1; i <= 24; ++i) {
      await touch(cdp, 'touchMove', at(i / 24));
      await frames(page, 1);
    }
    const held = await deformer(page);
    assert.equal(held.touched, true, 'the slime reports being touched');
    assert.ok(held.captured > 0, 'vertices are captured under the fingers');
    assert.ok(held.maxOffset > 0.3, `two fingers stretch the mesh (max offset ${held.maxOffset})`);
    assert.equal(held.borderMaxOffset, 0, 'the border stays where it is');

    const shot = slimeCoverage(decodePng(await page.screenshot()));
    assert.ok(shot.slimeShare > 0.15, `the screenshot shows the slime (${(shot.slimeShare * 100).toFixed(1)}% slime pixels)`);
    assert.ok(shot.colours > 20, `the picture is shaded, not flat (${shot.colours} colours)`);

    await touch(cdp, 'touchEnd', []);
    let after = await deformer(page);
    for (let waited = 0; waited < 600 && after.maxOffset > kRest / 2; waited += 20) {
      await frames(page, 20);
      after = await deformer(page);
    }
    assert.equal(after.touched, false, 'no finger is left on the slime');
    assert.ok(after.maxOffset < kRest, `the slime springs back (max offset ${after.maxOffset})`);

    // Hiding the page stops its frame loop and game time at once, showing it resumes both:
    // the host loop's pause and resume, reached through the page's visibility event.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const gameTime = async () => (await page.evaluate(() => window.gloop.state())).time;
    await setHidden(true);
    const hiddenAt = await gameTime();
    const drawnAt = await page.evaluate(() => window.gloop.framesDrawn());
    await page.waitForTimeout(400);
    assert.equal(await page.evaluate(() => window.gloop.framesDrawn()), drawnAt, 'a hidden page draws no frames');
    assert.equal(await gameTime(), hiddenAt, 'game time stands still while the page is hidden');
    await setHidden(false);
    await frames(page, 10);
    assert.ok(await gameTime() > hiddenAt, 'game time runs again once the page is shown');

    // Ten fingers down at once, spread over the slime: each is its own contact.
    const ring = [{ id: 10, x: cx, y: cy }];
    for (let k = 0; k < 9; ++k) {
      const a = (2 * Math.PI * k) / 9;
      ring.push({ id: 11 + k, x: cx + 0.27 * width * Math.cos(a), y: cy + 0.27 * width * Math.sin(a) });
    }
    await touch(cdp, 'touchStart', ring);
    await frames(page, 4);
    const ten = await deformer(page);
    assert.equal(ten.capturedFingers, 10, `ten fingers hold the slime at once (${ten.capturedFingers})`);
    await touch(cdp, 'touchEnd', []);
    await frames(page, 4);
    // Four fingers parked off the slime, in the corners, do not keep a fifth from it.
    const parked = [{ id: 30, x: 6, y: 6 }, { id: 31, x: width - 6, y: 6 }, { id: 32, x: 6, y: height - 6 },
                    { id: 33, x: width - 6, y: height - 6 }];
    await touch(cdp, 'touchStart', parked);
    await frames(page, 2);
    await touch(cdp, 'touchStart', [...parked, { id: 34, x: cx, y: cy }]);
    await frames(page, 4);
    const fifth = await deformer(page);
    assert.equal(fifth.touched, true, 'the fifth finger touches the slime');
    assert.equal(fifth.capturedFingers, 1, `only the finger on the slime holds it (${fifth.capturedFingers})`);
    await touch(cdp, 'touchEnd', []);
    await frames(page, 4);

    const log = (await page.evaluate(() => window.gloop.state())).log;
    assert.deepEqual(log.errors, [], 'the engine logged no errors');
    assert.deepEqual(problems, [], 'the browser logged no errors');
    // An unknown scene fails `ready` with a reason and says so on the page.
    const server = await serve(root, { port: 0 });
    try {
      const origin = `http://127.0.0.1:${server.address().port}`;
      // A NUL in the path is refused, and the server lives on to serve the next request.
      assert.equal((await fetch(`${origin}/%00`)).status, 400, 'a NUL in the path is a bad request');
      const other = await page.context().newPage();
      await other.goto(`${origin}/index.html?scene=NoSuchScene`);
      const why = await other.evaluate(() => window.gloop.ready.then(() => 'ready', (e) => e.message));
      assert.match(why, /NoSuchScene/, 'the page names the missing scene');
      assert.match(why, /scenes: .*Sandbox/, 'the page lists the scenes there are');
      assert.match(await other.textContent('#status'), /could not start/);
      assert.equal(await other.isVisible('#bar'), false, 'no progress bar beside the error');
      // The scene list is a file in the same folder, but not a scene.
      const list = await page.context().newPage();
      await list.goto(`${origin}/index.html?scene=BuildSettings`);
      const listWhy = await list.evaluate(() => window.gloop.ready.then(() => 'ready', (e) => e.message));
      assert.match(listWhy, /BuildSettings/, 'the scene list does not load as a scene');
    } finally {
      server.close();
    }
    console.log(`browser test passed: stretched to ${held.maxOffset.toFixed(2)}, back to ${after.maxOffset.toFixed(3)}, ` +
                `${(shot.slimeShare * 100).toFixed(0)}% of the screenshot is slime`);
  } finally {
    await close();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  main().catch((e) => {
    console.error(`browser test failed: ${e.message}`);
    process.exit(1);
  });
}
