// browser_test.mjs - the viewer page in a real browser: the fixture's page opened from
// disk in headless Chromium must draw without a script error or a network request, put
// group points where the host's rule does, and show its moving groups changed between
// two times, where the page says they are.
//
//   node browser_test.mjs TEMPLATE.html NODE_MODULES_DIR OUT_DIR
//
// Without a browser it prints "skipped: no chromium" and ends with 77 (ctest: skipped);
// with CI=true in the environment that is a failure. TRUSS_CHROMIUM names the browser
// when it is not chromium on PATH. The screenshots stay in OUT_DIR.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { assemble } from '../../hostsim/tools/viewer/assemble.mjs';
import { Browser, canvasRect, chromiumOrSkip, openPage, watchProblems } from './browser.mjs';
import { hostPoint } from './host_rule.mjs';
import { changed, union, variety, within } from './pixels.mjs';

const kWidth = 1200;  // px, the page's size in the browser
const kHeight = 800;
const kArmAndPanel = [1, 2];  // the fixture's groups that its rig moves most

const [template, modules, out] = process.argv.slice(2);
if (!template || !modules || !out) {
  console.error('usage: node browser_test.mjs TEMPLATE.html NODE_MODULES_DIR OUT_DIR');
  process.exit(2);
}
const chromium = chromiumOrSkip();
const { PNG } = createRequire(join(modules, 'noop.js'))('pngjs');

const here = dirname(fileURLToPath(import.meta.url));
const fixture = JSON.parse(readFileSync(join(here, 'fixture.json'), 'utf8'));
mkdirSync(out, { recursive: true });
const page = join(out, 'fixture-view.html');
writeFileSync(page, assemble(readFileSync(template, 'utf8'), fixture));

let browser;
const open = (path) => openPage(browser, path);
const problems = [];  // script errors and network requests, as they come
before(async () => {
  browser = await Browser.start(chromium, { width: kWidth, height: kHeight });
  await watchProblems(browser, problems);
  await open(page);
  await browser.evaluate('trussView.ready');
});
after(async () => {
  await browser?.close();
});

async function screenshot(name) {
  const { data } = await browser.send('Page.captureScreenshot', { format: 'png' });
  const png = Buffer.from(data, 'base64');
  writeFileSync(join(out, name), png);
  return PNG.sync.read(png);
}

// The fixture's arm is its one red part: clearly red pixels are the arm's.
const red = (d, i) => d[i] - d[i + 1] > 60 && d[i] - d[i + 2] > 60;

test('the page opened from disk shows the run\'s title, data with "<" intact', async () => {
  assert.equal(await browser.evaluate('document.title'), 'Test vessel <T1> & its boxes - run viewer');
  assert.equal(await browser.evaluate('document.querySelectorAll(".plot polyline").length'), fixture.arrays.length);
});

test('the page\'s evaluator puts group points where the host\'s rule does', async () => {
  const points = [[0, 0], [1, 14], [1, 21], [2, 5], [3, 20]];  // group, vertex
  for (let i = 0; i < fixture.times.length; ++i) {
    for (const [g, k] of points) {
      const got = await browser.evaluate(`trussView.pointAt("T1", 0, ${g}, ${k}, ${i})`);
      const want = hostPoint(fixture, 0, 0, g, k, i);
      for (let a = 0; a < 3; ++a)
        assert.ok(Math.abs(got[a] - want[a]) < 1e-6, `sample ${i}, group ${g}, vertex ${k}: ${got} != ${want}`);
    }
  }
});

test('stowed and moved, the arm and panel are drawn where the page says, and differ', async () => {
  const shots = [];
  for (const t of [0, 20]) {
    await browser.evaluate(`trussView.seek(${t})`);
    assert.deepEqual(await browser.evaluate('trussView.time()'), { t, sample: t / 10, mjd: fixture.mjd[t / 10] });
    const rect = await browser.evaluate(`trussView.screenRect(0, 0, ${JSON.stringify(kArmAndPanel)})`);
    assert.ok(rect && rect.width > 5 && rect.height > 5, `t ${t}: rect ${JSON.stringify(rect)}`);
    const img = await screenshot(`fixture-t${t}.png`);
    const canvas = await canvasRect(browser);
    shots.push({ t, rect, img, canvas, cursor: await browser.evaluate('+document.querySelector(".plot .cursor").getAttribute("x1")') });
  }
  for (const { t, rect, img, canvas } of shots) {
    // Not blank: beside its most common colour the canvas shows plenty of others.
    assert.ok(variety(img, canvas) > 0.02, `t ${t}: the canvas is nearly one colour`);
    // The arm's pixels lie inside the rectangle the page computed for its groups.
    let inside = 0;
    for (const i of within(img, rect)) if (red(img.data, i)) ++inside;
    let all = 0;
    for (const i of within(img, canvas)) if (red(img.data, i)) ++all;
    assert.ok(inside > 50, `t ${t}: only ${inside} pixels of the arm in its rectangle`);
    assert.ok(inside >= 0.95 * all, `t ${t}: ${all - inside} of ${all} arm pixels outside its rectangle`);
  }
  const [a, b] = shots;
  const share = changed(a.img, b.img, union(a.rect, b.rect));
  assert.ok(share > 0.1, `only ${(100 * share).toFixed(1)} % of the pixels changed where the arm and panel are`);
  assert.ok(b.cursor > a.cursor, 'the plot\'s cursor follows the time');
});

test('play runs the time on to the end of the run and stops there', async () => {
  await browser.evaluate('trussView.seek(0).then(() => document.getElementById("play").click())');
  const end = fixture.times[fixture.times.length - 1];
  // Polled until playing stops (100 simulated seconds a second: well under a second here).
  for (let n = 0; n < 600 && (await browser.evaluate('document.getElementById("play").textContent')) !== 'Play'; ++n)
    await new Promise((r) => setTimeout(r, 50));
  assert.equal((await browser.evaluate('trussView.time()')).t, end);
});

test('a vessel absent at a sample is not drawn from there until it is back', async () => {
  const run = structuredClone(fixture);
  run.vessels[0].present = [true, true, true, false, true];
  const page = join(out, 'absent-view.html');
  writeFileSync(page, assemble(readFileSync(template, 'utf8'), run));
  await open(page);
  await browser.evaluate('trussView.ready');
  const armAt = async (t) => {
    await browser.evaluate(`trussView.seek(${t})`);
    return browser.evaluate(`trussView.screenRect(0, 0, ${JSON.stringify(kArmAndPanel)})`);
  };
  const at20 = await armAt(20);
  assert.ok(at20, 'present at 20 s');
  assert.deepEqual(await armAt(25), at20, 'gone by the next sample: held where it was at 20 s');
  assert.equal(await armAt(30), null, 'absent at 30 s');
  const img = await screenshot('absent-t30.png');
  let redPixels = 0;
  for (const i of within(img, await canvasRect(browser))) if (red(img.data, i)) ++redPixels;
  assert.equal(redPixels, 0, 'the absent vessel\'s red arm is drawn');
  assert.equal(await armAt(35), null, 'absent until the sample that has it again');
  assert.ok(await armAt(40), 'back at 40 s');
  assert.equal(await browser.evaluate('trussView.pointAt(0, 0, 1, 0, 3)'), null);
});

// The fixture with two sheets that face the camera at the first sample, made as the
// stand-in blankets are: double-sided, each side's texture coordinates on one texel of a
// texture of two (dark blue, light blue). The first shows the camera its front (the dark
// texel), the second, the same sheet turned over, its back (the light one). The camera
// stands as the page places it: on the Sun's side, a little above the followed vessel's
// horizon.
function sheetsRun() {
  const run = structuredClone(fixture);
  const add = (a, b, k = 1) => a.map((x, i) => x + k * b[i]);
  const dot = (a, b) => a.reduce((s, x, i) => s + x * b[i], 0);
  const unit = (a) => a.map((x) => x / Math.hypot(...a));
  const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
  const focus = run.vessels[0].pos.slice(0, 3);
  const up = unit(add(focus, run.earth.centre, -1));
  const toSun = add(run.sun.slice(0, 3), focus, -1);
  const camera = unit(add(unit(add(toSun, up, -dot(toSun, up))), up, 0.3));
  const r = run.vessels[0].rot.slice(0, 9);  // vessel frame to global, row-major
  const n = [0, 1, 2].map((c) => r[c] * camera[0] + r[3 + c] * camera[1] + r[6 + c] * camera[2]);
  const a = unit(cross(n, Math.abs(n[0]) < 0.9 ? [1, 0, 0] : [0, 1, 0]));
  const b = cross(n, a);  // a, b, n: the host's clockwise corners p0..p3 seen from +n
  const front = [0.25, 0.5];
  const back = [0.75, 0.5];
  const sheet = (label, centre, towardCamera, awayFromIt) => {
    const corners = [[-1, -1], [1, -1], [1, 1], [-1, 1]].map(([i, j]) => add(add(centre, a, 0.8 * i), b, 0.8 * j));
    const side = [...corners].reverse();
    return {
      label, material: 0, texture: 1,
      vertices: [...corners, ...side].flat(),
      normals: [...corners.map(() => n), ...side.map(() => n.map((x) => -x))].flat(),
      uvs: [...corners.map(() => towardCamera), ...side.map(() => awayFromIt)].flat(),
      triangles: [0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7],
    };
  };
  const before = add([0, 0, 0], n, 4);  // in front of the boxes
  run.meshes[0].textures = [{ name: 'Test/sheet.dds', width: 2, height: 1, rgba: 'JjqW/56r0f8=' }];
  run.meshes[0].groups.push(sheet('front', add(before, a, -1), front, back), sheet('back', add(before, a, 1), back, front));
  return run;
}

test('a textured sheet shows the texel its texture coordinates name: its front dark blue, its back light', async () => {
  const page = join(out, 'sheets-view.html');
  writeFileSync(page, assemble(readFileSync(template, 'utf8'), sheetsRun()));
  await open(page);
  await browser.evaluate('trussView.ready');
  const rects = [];
  for (const g of [4, 5]) rects.push(await browser.evaluate(`trussView.screenRect(0, 0, [${g}])`));
  const img = await screenshot('sheets-t0.png');
  // The middle of each sheet's rectangle: the median of each channel over 7 x 7 pixels.
  const middle = (rect) => {
    const x = Math.round(rect.left + rect.width / 2);
    const y = Math.round(rect.top + rect.height / 2);
    const px = [...within(img, { left: x - 3, top: y - 3, width: 7, height: 7 })];
    return [0, 1, 2].map((c) => px.map((i) => img.data[i + c]).sort((p, q) => p - q)[px.length >> 1]);
  };
  for (const rect of rects) assert.ok(rect && rect.width > 20 && rect.height > 20, `a sheet too small to see: ${JSON.stringify(rect)}`);
  const [dark, light] = rects.map(middle);
  assert.ok(dark[2] > dark[0] + 50 && dark[2] > dark[1] + 40 && dark[0] < 80, `the front is not dark blue: ${dark}`);
  assert.ok(light[0] > dark[0] + 50 && light[1] > dark[1] + 50 && light[2] > light[0] + 15, `the back is not light blue: ${light}`);
});

test('nothing went wrong on the way: no script error, no network request', () => {
  assert.deepEqual(problems, []);
});

test('a page of wrong data says which field is wrong', async () => {
  const bad = structuredClone(fixture);
  bad.times[3] = bad.times[2];
  const badPage = join(out, 'wrong-data-view.html');
  writeFileSync(badPage, assemble(readFileSync(template, 'utf8'), bad));
  await open(badPage);
  assert.match(await browser.evaluate('document.getElementById("view").textContent'), /^This run cannot be shown: times\[3\]: expected times that increase$/);
  assert.equal(await browser.evaluate('trussView.ready.then(() => "ready", (e) => e.name)'), 'DataError');
});
