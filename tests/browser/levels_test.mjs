// The level scene in headless Chromium with touch: level 1 opens from the stored number,
// a finger kneads the sheet with no decorations and then with a thousand glitter flakes
// (993 fit the sheet) scattered by the panel's button; the flakes ride on the pressed
// sheet, nothing is logged as an error, and the page's own split of a frame shows what the
// copies cost: simulation (everything but drawing) and drawing, with none and with them.
// Usage: node tests/browser/levels_test.mjs [dist/web] [seconds per measurement]
import assert from 'node:assert/strict';
import path from 'node:path';
import { centreOf, frames, openGloop, state, touch } from './slime_test.mjs';

const root = path.resolve(process.argv[2] || 'dist/web');
const seconds = Number(process.argv[3] || 3);

const level = async (page) => (await state(page)).state.GameManager;

// A stored level and an unlocked glitter button, as a player who watched its video has.
const kStore = JSON.stringify({ version: 1, ints: { SlimeIndex: 1, ChildItem2: 1 }, floats: {}, strings: {} });

// One finger circling over the middle of the sheet for `seconds` after a warm-up; the page's
// frame figures over that time.
async function knead(page, cdp) {
  const { width, height } = page.viewportSize();
  const cx = width * 0.5, cy = height * 0.45;
  const at = (k) => [{ id: 1, x: cx + 45 * Math.cos(0.2 * k), y: cy + 45 * Math.sin(0.2 * k) }];
  let k = 0;
  await touch(cdp, 'touchStart', at(k++));
  const warm = Date.now();
  while (Date.now() - warm < 1000) await touch(cdp, 'touchMove', at(k++));
  await page.evaluate(() => window.gloop.frameStats());
  const f0 = await page.evaluate(() => window.gloop.framesDrawn());
  const start = Date.now();
  let deepest = -Infinity, samples = 0, sampled = start;
  // The depth is read every quarter second (a dump is not cheap), and on a loaded machine,
  // which fits fewer moves into the time, until it was read often enough to see a press.
  while (Date.now() - start < seconds * 1000 || samples < 12) {
    await touch(cdp, 'touchMove', at(k++));
    if (Date.now() - sampled >= 250) {
      deepest = Math.max(deepest, (await level(page)).decorationMaxDepth);
      ++samples;
      sampled = Date.now();
    }
  }
  const f1 = await page.evaluate(() => window.gloop.framesDrawn());
  const stats = await page.evaluate(() => window.gloop.frameStats());
  await touch(cdp, 'touchEnd', []);
  const fps = (f1 - f0) / ((Date.now() - start) / 1000);
  return { fps, frameMs: stats.frameMs, simulationMs: stats.simulationMs, renderMs: stats.renderMs, deepest };
}

async function main() {
  const { page, problems, close } = await openGloop(root, 'DefaultSlimeScene', { store: kStore });
  try {
    const cdp = await page.context().newCDPSession(page);
    await frames(page, 20);
    let gm = await level(page);
    assert.equal(gm.level, 1, 'the stored level is the one that opens');
    assert.equal(gm.points, 41 * 41);
    assert.equal(gm.decorations, 0);

    // The first run warms the page up (WebAssembly tiers up while it runs) and is not counted.
    await knead(page, cdp);
    const noneBefore = await knead(page, cdp);
    // The panel comes back 0.3 s after the finger lifts and fades in over ten frames.
    await frames(page, 45);
    const deco = await centreOf(page, '/Canvas/DownPanel/Deco2');
    await touch(cdp, 'touchStart', [{ id: 2, ...deco }]);
    await frames(page, 2);
    await touch(cdp, 'touchEnd', []);
    await frames(page, 5);
    gm = await level(page);
    assert.equal(gm.decoKind, 1, 'the glitter button scatters kind 1');
    assert.equal(gm.decorations, 993, 'every free cell of the sheet takes a flake');
    // Left alone, the sheet settles and the flakes with it.
    await frames(page, 120);
    const resting = (await level(page)).decorationMaxDepth;

    const flakes = await knead(page, cdp);
    const batch = (await state(page)).objects.find((o) => o.path === '/Slime/Childrens/Decorations').components.MeshBatch;
    assert.equal(batch.count, 993);
    assert.ok(batch.subMeshes <= 6, `one sub-mesh (one draw) per material, not per copy (${batch.subMeshes})`);
    // Cleared again, so that the runs without copies come from either side of the one with them.
    await frames(page, 45);
    const clear = await centreOf(page, '/Canvas/DownPanel/Clear');
    await touch(cdp, 'touchStart', [{ id: 3, ...clear }]);
    await frames(page, 2);
    await touch(cdp, 'touchEnd', []);
    await frames(page, 5);
    assert.equal((await level(page)).decorations, 0, 'clear removes the flakes');
    const noneAfter = await knead(page, cdp);
    const mean = (a, b) => (a + b) / 2;
    const none = {
      fps: mean(noneBefore.fps, noneAfter.fps), frameMs: mean(noneBefore.frameMs, noneAfter.frameMs),
      simulationMs: mean(noneBefore.simulationMs, noneAfter.simulationMs), renderMs: mean(noneBefore.renderMs, noneAfter.renderMs),
    };
    assert.ok(flakes.deepest > resting + 0.2, `the flakes sink with the pressed sheet (${resting} -> ${flakes.deepest})`);
    const dump = await state(page);
    assert.deepEqual(dump.log.errors, [], 'the engine logged no errors');
    assert.deepEqual(problems, [], 'the browser logged no errors');

    // What the copies cost in the page's own work: the simulation must stay the larger part of
    // it, and the drawing must not grow by anything like a thousand draws.
    const figures = { noneBefore, flakes, noneAfter, copies: gm.decorations };
    console.log(JSON.stringify(figures, null, 1));
    const added = flakes.simulationMs - none.simulationMs;
    assert.ok(added < Math.max(0.5, none.simulationMs),
      `the follow step costs less than the sheet itself (${added.toFixed(3)} ms more than ${none.simulationMs.toFixed(3)} ms)`);
    assert.ok(flakes.renderMs < none.renderMs + 2,
      `drawing a thousand flakes adds little (${none.renderMs.toFixed(3)} -> ${flakes.renderMs.toFixed(3)} ms)`);
    console.log(`levels browser test passed: ${none.frameMs.toFixed(2)} ms a frame without decorations, ` +
                `${flakes.frameMs.toFixed(2)} ms with ${gm.decorations}`);
  } finally {
    await close();
  }
}

main().catch((e) => {
  console.error(`levels browser test failed: ${e.message}`);
  process.exit(1);
});
