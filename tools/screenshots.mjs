// Takes the pictures in docs/: the sandbox slime at rest and mid-knead (three fingers) for
// four presets, and the lattice sheet at rest and pressed, in the native window under Xvfb
// (720 x 1280 at 320 DPI) and in the web build in headless Chromium at a phone's 390 x 844.
//
// Usage: node tools/screenshots.mjs [path/to/gloop] [dist/web] [docs]
//   (make web and a native build first; xvfb-run and Chromium from tools/install_deps.sh)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { frames, openGloop, touch } from '../tests/browser/slime_test.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const gloop = path.resolve(process.argv[2] || path.join(root, 'build/app/gloop'));
const web = path.resolve(process.argv[3] || path.join(root, 'dist/web'));
const docs = path.resolve(process.argv[4] || path.join(root, 'docs'));

// Plain mint, clear strawberry, honey with its picture, the galaxy dome with glitter.
const kPresets = [{ n: 0, name: 'mint' }, { n: 1, name: 'strawberry' }, { n: 4, name: 'honey' },
                  { n: 14, name: 'galaxy' }];

// Three fingers circling the middle and pressing in and out, frame k of the knead, as
// fractions of the screen (origin lower-left) around the slime's centre (cx, cy).
function knead(k, cx, cy, reach) {
  const t = k / 60;
  return [0, 1, 2].map((f) => {
    const a = 2 * Math.PI * (f / 3 + t / 1.5);
    const r = reach * (0.55 + 0.35 * Math.sin(2 * Math.PI * t + f));
    return { id: f, x: cx + r * Math.cos(a), y: cy + r * Math.sin(a) };
  });
}

function windowShots() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'gloop-shots-'));
  const steps = [{ frames: 5 }];
  const shot = (file) => steps.push({ screenshot: path.join(docs, file) });
  const kneadFor = (count, cx, cy, reach, then) => {
    for (let k = 0; k < count; ++k) {
      for (const f of knead(k, cx, cy, reach))
        steps.push({ touch: { id: f.id, phase: k ? 'moved' : 'began', x: f.x / 720, y: f.y / 1280 } });
      steps.push({ frames: 1 });
    }
    then();
    for (const f of knead(count - 1, cx, cy, reach))
      steps.push({ touch: { id: f.id, phase: 'ended', x: f.x / 720, y: f.y / 1280 } });
    steps.push({ frames: 90 });
  };
  for (const p of kPresets) {
    steps.push({ message: { object: '/SlimeSettings', name: 'SetSettings', arg: p.n } }, { frames: 45 });
    shot(`window-${p.name}-rest.png`);
    kneadFor(50, 360, 640, 240, () => shot(`window-${p.name}-knead.png`));
  }
  steps.push({ message: { object: '/Sandbox', name: 'ToggleLattice' } }, { frames: 30 });
  shot('window-sheet-rest.png');
  kneadFor(40, 360, 640, 240, () => shot('window-sheet-knead.png'));
  const script = path.join(tmp, 'shots.json');
  fs.writeFileSync(script, JSON.stringify({ steps }));
  execFileSync('xvfb-run', ['-a', '-s', '-screen 0 720x1280x24', gloop, '--scene', 'Sandbox', '--assets',
                            path.join(root, 'assets'), '--screen', '720x1280', '--dpi', '320', '--script', script],
               { stdio: 'inherit', env: { ...process.env, ALSOFT_DRIVERS: 'null', ALSOFT_LOGLEVEL: '0',
                                          XDG_DATA_HOME: path.join(tmp, 'data') } });
  fs.rmSync(tmp, { recursive: true, force: true });
}

async function phoneShots() {
  const context = { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 }, deviceScaleFactor: 1 };
  const { page, problems, close } = await openGloop(web, 'Sandbox', { context });
  try {
    const cdp = await page.context().newCDPSession(page);
    const { width, height } = page.viewportSize();
    const state = () => page.evaluate(() => window.gloop.state());
    // A widget's centre in CSS pixels from its dumped screen rect (device pixels, origin
    // lower-left; the page draws at one device pixel per CSS pixel here).
    const centre = async (object) => {
      const d = await state();
      const o = d.objects.find((x) => x.path === object);
      const r = o && Object.values(o.components).map((c) => c.screenRect).find(Boolean);
      if (!r) throw new Error(`no widget ${object}`);
      return { x: r[0] + r[2] / 2, y: height - (r[1] + r[3] / 2) };
    };
    const tap = async (object) => {
      const at = await centre(object);
      await touch(cdp, 'touchStart', [{ id: 90, ...at }]);
      await frames(page, 2);
      await touch(cdp, 'touchEnd', []);
      await frames(page, 2);
    };
    const kneadShot = async (file) => {
      for (let k = 0; k < 50; ++k) {
        const pts = knead(k, 0.5, 0.5, 0.3).map((f) => ({ id: f.id, x: f.x * width, y: (1 - f.y) * width + (height - width) / 2 }));
        await touch(cdp, k ? 'touchMove' : 'touchStart', pts);
        await frames(page, 1);
      }
      await page.screenshot({ path: path.join(docs, file) });
      await touch(cdp, 'touchEnd', []);
      await frames(page, 90);
    };
    let preset = 0;
    for (const p of kPresets) {
      while (preset < p.n) {
        await tap('/UI/Buttons/Next');
        ++preset;
      }
      await frames(page, 45);
      await page.screenshot({ path: path.join(docs, `phone-${p.name}-rest.png`) });
      await kneadShot(`phone-${p.name}-knead.png`);
    }
    await tap('/UI/Buttons/Lattice');
    await frames(page, 30);
    await page.screenshot({ path: path.join(docs, 'phone-sheet-rest.png') });
    await kneadShot('phone-sheet-knead.png');
    if (problems.length) throw new Error(problems.join('\n'));
  } finally {
    await close();
  }
}

fs.mkdirSync(docs, { recursive: true });
windowShots();
await phoneShots();
console.log(`screenshots written to ${docs}`);
