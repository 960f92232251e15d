// demo_page_test.mjs - the demo's viewer page as a user opens it: from disk, in headless
// Chromium with software WebGL. It must render without a script error, show the truss
// (its canvas not blank), the Earth and the Sun's direction, stowed at the first sample
// and deployed in sunlight later, and the pixels where the wings are (the region of the
// wing groups as the page projects them) must differ between the two screenshots. Deployed,
// the blankets show the colour of their cell side, which faces the Sun and the camera.
//
//   node demo_page_test.mjs PAGE.html NODE_MODULES_DIR OUT_DIR
//
// Skipped (77, "skipped: no chromium") without a browser, a failure with CI=true. The
// screenshots stay in OUT_DIR.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { Browser, canvasRect, chromiumOrSkip, openPage, pageData, watchProblems } from './browser.mjs';
import { changed, union, variety, within } from './pixels.mjs';

const [page, modules, out] = process.argv.slice(2);
if (!page || !modules || !out) {
  console.error('usage: node demo_page_test.mjs PAGE.html NODE_MODULES_DIR OUT_DIR');
  process.exit(2);
}
const chromium = chromiumOrSkip();
const { PNG } = createRequire(join(modules, 'noop.js'))('pngjs');
mkdirSync(out, { recursive: true });

// The run as the page holds it: the wing groups and the two times come from it.
const run = pageData(page);
const segments = run.arrays.map((a) => {
  const v = run.vessels.findIndex((x) => x.name === a.name);
  const groups = run.meshes[run.vessels[v].meshes[0]].groups;
  const labelled = (pattern) => groups.flatMap((g, i) => (pattern.test(g.label ?? '') ? [i] : []));
  return { name: a.name, v, wings: labelled(/^wing\d_(half\d_panel|mast_bay)_\d+$/), panels: labelled(/^wing\d_half\d_panel_\d+$/) };
});
// Stowed: the first sample. Deployed in sunlight: the sample in full sunlight where the
// weaker array segment gives the most power.
const stowed = 0;
let deployed = 0;
run.times.forEach((_, i) => {
  const kw = (k) => Math.min(...run.arrays.map((a) => (a.present?.[k] === false ? 0 : a.kw[k])));
  if (run.arrays.every((a) => a.sunlit[i] === 1) && kw(i) > kw(deployed)) deployed = i;
});

let browser;
const problems = [];
before(async () => {
  browser = await Browser.start(chromium, { width: 1200, height: 800 });
  await watchProblems(browser, problems);
  await openPage(browser, page);
  await browser.evaluate('trussView.ready');
});
after(async () => {
  await browser?.close();
});

// The view at sample i: a screenshot, the canvas's rectangle, the wings' rectangle.
async function shoot(i, name) {
  await browser.evaluate(`trussView.seek(${run.times[i]})`);
  const { data } = await browser.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(join(out, name), Buffer.from(data, 'base64'));
  const canvas = await canvasRect(browser);
  let wings = null;
  for (const s of segments) {
    const r = await browser.evaluate(`trussView.screenRect(${s.v}, 0, ${JSON.stringify(s.wings)})`);
    if (r) wings = wings ? union(wings, r) : r;
  }
  return { img: PNG.sync.read(Buffer.from(data, 'base64')), canvas, wings };
}

test('the demo\'s run: two array segments with wings, deployed in sunlight after the start', () => {
  assert.equal(segments.length, 2);
  for (const s of segments) assert.ok(s.wings.length >= 300, `${s.name}: ${s.wings.length} wing groups`);
  assert.ok(deployed > stowed, 'no sample with the wings deployed in sunlight');
  assert.ok(run.arrays.every((a) => a.kw[stowed] === 0 && a.kw[deployed] > 10));
});

test('stowed and deployed in sunlight: the truss, the Earth and the Sun\'s direction; the wings\' region changes', async () => {
  const a = await shoot(stowed, 'demo-stowed.png');
  const b = await shoot(deployed, 'demo-deployed.png');
  for (const [what, s] of [['stowed', a], ['deployed', b]]) {
    assert.ok(variety(s.img, s.canvas) > 0.05, `${what}: the canvas is nearly one colour`);
    // The Earth (blue, where its day side is seen) and the Sun's yellow arrow are in view.
    let earth = 0;
    let arrow = 0;
    for (const i of within(s.img, s.canvas)) {
      const [r, g, bl] = s.img.data.subarray(i, i + 3);
      if (bl > 80 && bl > r + 40) ++earth;
      if (r > 200 && g > 160 && bl < 120) ++arrow;
    }
    assert.ok(earth > 0.02 * s.canvas.width * s.canvas.height, `${what}: hardly any of the Earth in view (${earth} pixels)`);
    assert.ok(arrow > 20, `${what}: the Sun's arrow is not in view (${arrow} pixels)`);
    assert.ok(s.wings && s.wings.width > 3 && s.wings.height > 3, `${what}: the wings are not in view (${JSON.stringify(s.wings)})`);
  }
  // Deployed, the wings reach far beyond their stowed boxes.
  assert.ok(b.wings.width * b.wings.height > 4 * a.wings.width * a.wings.height, 'the wings do not spread');
  const region = union(a.wings, b.wings);
  const share = changed(a.img, b.img, region);
  assert.ok(share > 0.05, `only ${(100 * share).toFixed(1)} % of the pixels changed in the wings' region`);
  // The blankets are drawn there: the deployed region holds more lit pixels than stowed.
  const bright = (s) => { let n = 0; for (const i of within(s.img, region)) if (s.img.data[i] + s.img.data[i + 1] + s.img.data[i + 2] > 450) ++n; return n; };
  assert.ok(bright(b) > 2 * bright(a) + 100, `bright pixels in the wings' region: stowed ${bright(a)}, deployed ${bright(b)}`);
});

test('deployed in sunlight, the blankets show their cell side\'s dark blue (their texture), not a plain material', async () => {
  await browser.evaluate(`trussView.seek(${run.times[deployed]})`);
  const { data } = await browser.send('Page.captureScreenshot', { format: 'png' });
  const img = PNG.sync.read(Buffer.from(data, 'base64'));
  // The pixel at the middle of each blanket panel's rectangle, which a flat panel covers.
  let seen = 0;
  let blue = 0;
  for (const s of segments) {
    const rects = await browser.evaluate(`${JSON.stringify(s.panels)}.map((g) => trussView.screenRect(${s.v}, 0, [g]))`);
    for (const r of rects) {
      if (!r || r.width < 2 || r.height < 2) continue;
      const [i] = within(img, { left: Math.round(r.left + r.width / 2), top: Math.round(r.top + r.height / 2), width: 1, height: 1 });
      if (i === undefined) continue;
      const [red, green, bl] = img.data.subarray(i, i + 3);
      ++seen;
      if (bl > red + 50 && bl > green + 40 && red < 110) ++blue;
    }
  }
  assert.ok(seen > 200, `only ${seen} blanket panels in view`);
  assert.ok(blue > 0.6 * seen, `${blue} of ${seen} blanket panels show their dark blue`);
});

test('no script error on the console, no network request', () => {
  assert.deepEqual(problems, []);
});
