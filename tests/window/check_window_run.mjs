// Checks what the window run left in DIR: held.json/held.png mid-stretch, end.json/end.png
// after release. Usage: node check_window_run.mjs DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { decodePng, slimeCoverage } from '../browser/png.mjs';

const dir = process.argv[2];
const read = (name) => JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8'));
try {
  const held = read('held.json').state.MeshDeformer;
  const end = read('end.json');
  assert.ok(held, 'the dump has the deformer');
  assert.equal(held.touched, true, 'the slime is touched mid-stretch');
  assert.ok(held.maxOffset > 0.3, `the fingers stretch the mesh (max offset ${held.maxOffset})`);
  assert.equal(held.borderMaxOffset, 0, 'the border stays put');
  assert.equal(end.state.MeshDeformer.touched, false, 'released');
  assert.ok(end.state.MeshDeformer.maxOffset < 0.05, `the slime springs back (max offset ${end.state.MeshDeformer.maxOffset})`);
  assert.deepEqual(end.log.errors, [], 'no errors logged');
  for (const shot of ['held.png', 'end.png']) {
    const img = decodePng(fs.readFileSync(path.join(dir, shot)));
    const c = slimeCoverage(img);
    assert.ok(img.width >= 360 && img.height > img.width, `${shot} is a portrait capture (${img.width}x${img.height})`);
    assert.ok(c.slimeShare > 0.15, `${shot} shows the slime (${(c.slimeShare * 100).toFixed(1)}% slime pixels)`);
    assert.ok(c.colours > 20, `${shot} is shaded, not flat (${c.colours} colours)`);
  }
  console.log(`window test passed: stretched to ${held.maxOffset.toFixed(2)}, back to ${end.state.MeshDeformer.maxOffset.toFixed(3)}`);
} catch (e) {
  console.error(`window test failed: ${e.message}`);
  process.exit(1);
}
