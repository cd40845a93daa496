// Checks what the drawing-mode window run left in DIR: one capture under pictures/Gloop/,
// named by the drawing mode's rule, the size of the window, with the red and blue strokes
// and without the hidden controls; the controls were back after the capture.
// Usage: node check_drawing_capture.mjs DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { decodePng } from '../browser/png.mjs';

const dir = process.argv[2];
const read = (name) => JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8'));
try {
  const folder = path.join(dir, 'pictures', 'Gloop');
  const files = fs.existsSync(folder) ? fs.readdirSync(folder) : [];
  assert.equal(files.length, 1, `one capture in ${folder} (found ${files.join(', ') || 'none'})`);
  assert.match(files[0], /^Gloop_\d{4}-\d{2}-\d{2}-\d{6}\.png$/, 'named productName_yyyy-MM-dd-HHmmss.png');
  const during = read('capturing.json').state.PainterGame;
  const after = read('captured.json');
  assert.equal(during.isProcessing, true, 'capturing right after the tap');
  assert.equal(after.state.PainterGame.isProcessing, false, 'done a second later');
  assert.equal(after.state.PainterGame.lastScreenshot, path.join(folder, files[0]));
  assert.deepEqual(after.log.errors, [], 'no errors logged');
  const tools = after.objects.find((o) => o.path === '/Canvas/GameContainer/Select_3/Tools');
  assert.ok(tools && tools.active, 'the drawing tools are back');

  const img = decodePng(fs.readFileSync(path.join(folder, files[0])));
  assert.equal(img.width, 720);
  assert.equal(img.height, 1280);
  let red = 0, blue = 0, white = 0;
  for (let i = 0; i < img.width * img.height; ++i) {
    const r = img.rgba[i * 4], g = img.rgba[i * 4 + 1], b = img.rgba[i * 4 + 2];
    if (r > 180 && g < 90 && b < 90) ++red;
    else if (b > 150 && r < 90 && g < 130) ++blue;
    else if (r > 235 && g > 235 && b > 235) ++white;
  }
  assert.ok(red > 2000, `the red stroke shows (${red} pixels)`);
  assert.ok(blue > 2000, `the blue stroke shows (${blue} pixels)`);
  assert.ok(white > img.width * img.height * 0.5, 'mostly the white canvas: the tool panels were hidden');
  console.log(`drawing window test passed: ${files[0]}, ${red} red and ${blue} blue pixels`);
} catch (e) {
  console.error(`drawing window test failed: ${e.message}`);
  process.exit(1);
}
