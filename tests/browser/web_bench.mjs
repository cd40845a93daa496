// Figures for bench/README.md ("Window and browser"): the sandbox in headless Chromium with
// four moving fingers, plain and with 4x CPU throttling; time to the first drawn frame;
// file sizes. Usage: node tests/browser/web_bench.mjs [dist/web] [seconds]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { openGloop, touch } from './slime_test.mjs';

const root = path.resolve(process.argv[2] || 'dist/web');
const seconds = Number(process.argv[3] || 6);

function sizes() {
  const out = {};
  for (const f of ['gloop.wasm', 'gloop.js', 'gloop.data']) {
    const bytes = fs.readFileSync(path.join(root, f));
    out[f] = { kb: Math.round(bytes.length / 1024), gzipKb: Math.round(zlib.gzipSync(bytes, { level: 9 }).length / 1024) };
  }
  return out;
}

// Four fingers circling over the slime for `seconds`; returns frames per second and the
// page's own split of a frame into drawing and everything else (the simulation).
async function run(throttle, scene, toggleLattice) {
  const { page, problems, close } = await openGloop(root, scene);
  try {
    const cdp = await page.context().newCDPSession(page);
    if (toggleLattice) {
      await page.keyboard.press('Tab');
      await page.waitForTimeout(500);
    }
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    const { width, height } = page.viewportSize();
    const centres = [[0.38, 0.42], [0.62, 0.42], [0.38, 0.58], [0.62, 0.58]];
    const at = (k) => centres.map(([x, y], i) => ({
      id: i + 1, x: (x + 0.06 * Math.cos(0.15 * k + i * 1.57)) * width, y: (y + 0.06 * Math.sin(0.15 * k + i * 1.57)) * height,
    }));
    await touch(cdp, 'touchStart', at(0));
    // Warm up, then measure: touch moves go out as fast as the page takes them.
    const t0 = Date.now();
    let k = 1;
    while (Date.now() - t0 < 1500) await touch(cdp, 'touchMove', at(k++));
    await page.evaluate(() => window.gloop.frameStats());
    const f0 = await page.evaluate(() => window.gloop.framesDrawn());
    const start = Date.now();
    while (Date.now() - start < seconds * 1000) await touch(cdp, 'touchMove', at(k++));
    const f1 = await page.evaluate(() => window.gloop.framesDrawn());
    const stats = await page.evaluate(() => window.gloop.frameStats());
    const elapsed = (Date.now() - start) / 1000;
    const state = await page.evaluate(() => window.gloop.state().state);
    await touch(cdp, 'touchEnd', []);
    if (problems.length) throw new Error(problems.join('; '));
    return {
      fps: (f1 - f0) / elapsed, frameMs: stats.frameMs, simulationMs: stats.simulationMs, renderMs: stats.renderMs,
      simShare: stats.simulationMs / (1000 / ((f1 - f0) / elapsed)), touched: toggleLattice ? state.GameManager : state.MeshDeformer.touched,
    };
  } finally {
    await close();
  }
}

async function firstFrame() {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const { page, close } = await openGloop(root, 'Sandbox');
    times.push(await page.evaluate(() => window.gloop.firstFrameMs));
    await close();
  }
  times.sort((a, b) => a - b);
  return times[2];
}

const out = { sizes: sizes(), firstFrameMs: await firstFrame() };
for (const [name, scene, lattice] of [['slime', 'Sandbox', false], ['lattice', 'Sandbox', true]])
  for (const throttle of [1, 4]) out[`${name} x${throttle}`] = await run(throttle, scene, lattice);
console.log(JSON.stringify(out, null, 1));
