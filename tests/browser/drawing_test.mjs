// The play scene's drawing mode in headless Chromium with touch: a red stroke on the slime,
// then the camera button; the page offers the screenshot as a download named by the drawing
// mode's rule, the PNG shows the stroke without the controls, and the toast says where it
// went. Usage: node tests/browser/drawing_test.mjs [dist/web]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/serve_web.mjs';
import { decodePng } from './png.mjs';
import { frames, kChromiumArgs, kMobile, state, tap, touch } from './slime_test.mjs';

async function main() {
  const root = path.resolve(process.argv[2] || 'dist/web');
  const server = await serve(root, { port: 0 });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: kChromiumArgs });
  try {
    const context = await browser.newContext({ ...kMobile, acceptDownloads: true });
    const page = await context.newPage();
    const problems = [];
    page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    await page.goto(`${origin}/index.html?scene=CreateGameScene`);
    await page.evaluate(() => window.gloop.ready);
    await frames(page, 10);
    const cdp = await context.newCDPSession(page);

    await tap(page, cdp, '/Canvas/SelectContainer/ModeBar/DrawTab');
    await tap(page, cdp, '/Canvas/SelectContainer/SelectContainer_3/BtnJustDraw');
    const { width, height } = page.viewportSize();
    const steps = 20;
    await touch(cdp, 'touchStart', [{ id: 1, x: width * 0.25, y: height * 0.3 }]);
    for (let k = 1; k <= steps; ++k) {
      await touch(cdp, 'touchMove', [{ id: 1, x: width * (0.25 + 0.5 * k / steps), y: height * (0.3 + 0.15 * k / steps) }]);
      await frames(page, 1);
    }
    await touch(cdp, 'touchEnd', []);
    await frames(page, 3);

    const downloaded = page.waitForEvent('download', { timeout: 15000 });
    await tap(page, cdp, '/Canvas/GameContainer/Select_3/Tools/BtnCapture');
    const download = await downloaded;
    assert.match(download.suggestedFilename(), /^Gloop_\d{4}-\d{2}-\d{2}-\d{6}\.png$/, 'named productName_yyyy-MM-dd-HHmmss.png');
    const file = await download.path();
    const img = decodePng(fs.readFileSync(file));
    const canvasSize = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    assert.deepEqual([img.width, img.height], canvasSize, 'the whole canvas');
    let red = 0, white = 0;
    for (let i = 0; i < img.width * img.height; ++i) {
      const r = img.rgba[i * 4], g = img.rgba[i * 4 + 1], b = img.rgba[i * 4 + 2];
      if (r > 180 && g < 90 && b < 90) ++red;
      else if (r > 235 && g > 235 && b > 235) ++white;
    }
    assert.ok(red > 500, `the red stroke shows (${red} pixels)`);
    assert.ok(white > img.width * img.height * 0.5, 'mostly the white page: the controls were hidden');

    const dump = await state(page);
    const toast = dump.objects.find((o) => o.path.startsWith('/Canvas/Toasts/Toast') && o.components.Label);
    assert.ok(toast, `a toast is shown (${dump.objects.filter((o) => o.path.startsWith('/Canvas/Toasts')).map((o) => o.path)})`);
    assert.equal(toast.components.Label.text, 'Capture image at your downloads');
    assert.equal(dump.state.PainterGame.lastScreenshot, download.suggestedFilename());
    // A second of real time later the controls are back and captures are taken again.
    const until = Date.now() + 10000;
    while ((await state(page)).state.PainterGame.isProcessing) {
      assert.ok(Date.now() < until, 'the capture ends');
      await frames(page, 10);
    }
    const offered = await page.evaluate(() => window.gloopPictures);
    assert.equal(offered.count, 1, 'one picture offered');
    assert.deepEqual(problems, [], 'no errors on the page');
    console.log(`drawing browser test passed: ${download.suggestedFilename()}, ${red} red pixels`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(`drawing browser test failed: ${e.message}`);
  process.exit(1);
});
